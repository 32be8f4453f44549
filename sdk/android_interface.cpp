/*
 * Forwards SDK calls to Java wrapper objects through the platform's Java bridge. A typical method
 * hands Send a wrapper, a Java method name, a JNI descriptor and the arguments; Send drops the
 * call unless the application is playing, and WrapperSet creates the Java objects on first use.
 * Where a method takes an identifier, a failed Java call makes Send tell DravAPI to forget it
 * before the error goes on to the caller. Three getters go to the wrappers directly because they
 * return a value at once, and the two account deletion methods never reach Java.
 */
#include "sdk/android_interface.h"

#include <exception>
#include <mutex>

#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "sdk/drav_api.h"

namespace Drav::DravSDK {

namespace P = Corvane::Platform;

// Holds the bridge and one Java object for each entry of kWrapperClasses. The set is either not
// built yet, ready, or failed: m_bridge marks it ready and m_failure marks it failed. A failed set
// stays failed until Wrappers replaces it.
class AndroidInterface::WrapperSet {
public:
    // Throws the creation's error, now and on every later use.
    void Ensure() {
        // The first creation error is kept and thrown again, so later calls report the same reason
        // without trying to create the objects once more.
        if (m_failure) std::rethrow_exception(m_failure);
        if (m_bridge) return;
        // This stands outside the try block, so an error in getting the bridge is not remembered
        // and the next call starts afresh.
        auto bridge = P::JavaBridge::CurrentShared();
        try {
            // "()V" is the descriptor of a constructor without arguments, so every wrapper class
            // listed has to offer one.
            for (std::size_t i = 0; i < std::size(kWrapperClasses); ++i)
                m_objects[i] = bridge->NewObject(kWrapperClasses[i], "()V", {});
        } catch (...) {
            m_failure = std::current_exception();
            throw;
        }
        // Set last, after all objects exist. Set earlier, it would let a half-filled array pass
        // the check at the top on the next call.
        m_bridge = std::move(bridge);
    }

    // Ensure runs first, so m_bridge is not null and the object exists by the time they are used.
    // The enum value is the array index, which ties the order of Wrapper to the order of
    // kWrapperClasses: a new class has to take the same position in both.
    P::JavaValue Call(Wrapper w, const char* method, const char* descriptor, const P::JavaArgs& args) {
        Ensure();
        return m_bridge->Call(m_objects[static_cast<std::size_t>(w)], method, descriptor, args);
    }

private:
    // Declared before m_objects, so it is destroyed after them and the bridge is still held while
    // the Java objects are released.
    std::shared_ptr<P::JavaBridge> m_bridge;
    P::JavaObject m_objects[std::size(kWrapperClasses)];
    // Empty unless creating an object has failed. It keeps the original exception, type included,
    // for rethrowing.
    std::exception_ptr m_failure;
};


// Gives access to the one shared set. The reference is meant for immediate use: a reset destroys
// the set behind it, so it should not be stored.
AndroidInterface::WrapperSet& AndroidInterface::Wrappers() {
    static std::unique_ptr<WrapperSet> set = std::make_unique<WrapperSet>();
    // A static initializer runs once, so the hook is registered a single time however often this
    // is called. On reset the hook swaps in a new, unbuilt set, which drops the old Java objects
    // and any remembered failure.
    static const bool reset = P::RegisterResetHook([] { set = std::make_unique<WrapperSet>(); });
    (void)reset;
    return *set;
}

// Builds the wrappers up front, whether or not the application is playing, so a missing Java class
// shows up here and not at the first call.
AndroidInterface::AndroidInterface() { Wrappers().Ensure(); }

bool AndroidInterface::Playing() { return P::Application::IsPlaying(); }

// The path for calls that return nothing. The identifier is a pointer because it is optional: null
// means that no reply is tied to the call and there is nothing to forget. Outside play the method
// returns before Wrappers is touched, so no Java object is created and no error is raised.
void AndroidInterface::Send(Wrapper wrapper, const char* method, const char* descriptor, const P::JavaArgs& args,
                            const std::string* identifier) {
    if (!Playing()) return;
    try {
        // Creation errors and errors of the Java method itself both come out of this call, so the
        // handler below covers the two alike.
        Wrappers().Call(wrapper, method, descriptor, args);
    } catch (...) {
        // No Java method has accepted the request at this point, so DravAPI is told to drop the
        // identifier before the caller sees the error.
        if (identifier) DravAPI::Forget(*identifier);
        throw;
    }
}

// The identifier appears twice: inside the braces as an argument for Java, and by address at the
// end so that Send can forget it on failure. The later methods with a reply follow this pattern,
// and leaving out the last argument would skip the Forget step.
void AndroidInterface::ShowFormLogin(const std::string& identifier) {
    Send(Wrapper::Login, "showFormLogin", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

void AndroidInterface::AutoLogin(const std::string& identifier) {
    Send(Wrapper::Login, "autoLogin", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

// "I" in the descriptor is a Java int, which matches the int32_t channel. Descriptor and argument
// list have to agree in order and type, and the compiler checks neither, since the descriptor is
// only a string.
void AndroidInterface::DirectLogin(std::int32_t channel, const std::string& identifier) {
    Send(Wrapper::Login, "directLogin", "(ILjava/lang/String;)V", {channel, identifier}, &identifier);
}

// Without an identifier there is nothing to forget, so an error only travels on to the caller.
void AndroidInterface::Logout() {
    Send(Wrapper::Login, "logout", "()V", {});
}

// There is no Java call behind this one: DravAPI is told that the request does not apply. It
// bypasses Send and therefore repeats the play check itself, staying silent outside play like the
// other requests.
void AndroidInterface::DeleteAccountEnabled(const std::string& identifier) {
    if (!Playing()) return;
    DravAPI::NotApplicable(identifier);
}

// Handled like DeleteAccountEnabled, so asking whether deletion is possible and asking for it end
// in the same way.
void AndroidInterface::DeleteAccount(const std::string& identifier) {
    if (!Playing()) return;
    DravAPI::NotApplicable(identifier);
}

// The result is not returned here: the Java method is void and receives the identifier. The
// getters further down do return their text directly.
void AndroidInterface::GetCurrentUser(const std::string& identifier) {
    Send(Wrapper::Login, "getCurrentUser", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

void AndroidInterface::QuickLogin(const std::string& identifier) {
    Send(Wrapper::Login, "quickLogin", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

void AndroidInterface::ManageAccount(const std::string& identifier) {
    Send(Wrapper::Login, "manageAccount", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

// The analytics methods have no identifier, so the caller learns of a failure only through an
// exception. Both strings are passed on as given, with no check of their contents.
void AndroidInterface::DataPlatformCustomEvent(const std::string& name, const std::string& data) {
    Send(Wrapper::Analytics, "dataPlatformCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {name, data});
}

// Same shape as the event method above; the target service is chosen by the Java method name
// alone, not by an argument.
void AndroidInterface::FirebaseCustomEvent(const std::string& eventName, const std::string& data) {
    Send(Wrapper::Analytics, "firebaseCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {eventName, data});
}

void AndroidInterface::FacebookCustomEvent(const std::string& eventName, const std::string& data) {
    Send(Wrapper::Analytics, "facebookCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {eventName, data});
}

void AndroidInterface::AppsFlyerCustomEvent(const std::string& eventName, const std::string& data) {
    Send(Wrapper::Analytics, "appsFlyerCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {eventName, data});
}

// The descriptor reads String, int, String, double, String, so the currency code comes before the
// amount. MiscAdRevenue carries similar data with these two the other way round, and its argument
// list cannot be copied here.
void AndroidInterface::AppsFlyerAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, const std::string& currencyCode, double eventRevenue, const std::string& extData) {
    Send(Wrapper::Analytics, "appsFlyerAdRevenue", "(Ljava/lang/String;ILjava/lang/String;DLjava/lang/String;)V", {monetizationNetwork, mediationNetwork, currencyCode, eventRevenue, extData});
}

// The four CDN methods take one prepared string each. The RegCDN methods further down are separate
// Java methods that take a size as well.
void AndroidInterface::CDNDownloadStart(const std::string& data) {
    Send(Wrapper::Analytics, "cdnDownloadStart", "(Ljava/lang/String;)V", {data});
}

void AndroidInterface::CDNDownloadComplete(const std::string& data) {
    Send(Wrapper::Analytics, "cdnDownloadComplete", "(Ljava/lang/String;)V", {data});
}

void AndroidInterface::CDNExtractResourceStart(const std::string& data) {
    Send(Wrapper::Analytics, "cdnExtractResourceStart", "(Ljava/lang/String;)V", {data});
}

void AndroidInterface::CDNExtractResourceComplete(const std::string& data) {
    Send(Wrapper::Analytics, "cdnExtractResourceComplete", "(Ljava/lang/String;)V", {data});
}

void AndroidInterface::CleverTapCustomEvent(const std::string& name, const std::string& data) {
    Send(Wrapper::Analytics, "cleverTapCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {name, data});
}

// Both arguments are strings, so exchanging name and id would still compile and still match the
// descriptor. The order here is the only guard.
void AndroidInterface::ThinkingDataSetRole(const std::string& name, const std::string& id) {
    Send(Wrapper::Analytics, "thinkingDataSetRole", "(Ljava/lang/String;Ljava/lang/String;)V", {name, id});
}

void AndroidInterface::ThinkingDataCustomEvent(const std::string& name, const std::string& data) {
    Send(Wrapper::Analytics, "thinkingDataCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {name, data});
}

void AndroidInterface::FacebookGetProfile(const std::string& identifier) {
    Send(Wrapper::Social, "facebookGetProfile", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

// "II" stands for offset and count, in that order, followed by the identifier. Neither number is
// checked for range before it goes to Java.
void AndroidInterface::FacebookGetFriends(std::int32_t offset, std::int32_t count, const std::string& identifier) {
    Send(Wrapper::Social, "facebookGetFriends", "(IILjava/lang/String;)V", {offset, count, identifier}, &identifier);
}

void AndroidInterface::FacebookInviteFriends(const std::string& title, const std::string& message, std::int32_t type, const std::string& identifier) {
    (void)title;  // not sent
    // Java gets message, type and identifier, so the descriptor has one string before the int.
    // Sending the title as well would need a Java method with a different signature.
    Send(Wrapper::Social, "facebookInviteFriends", "(Ljava/lang/String;ILjava/lang/String;)V", {message, type, identifier}, &identifier);
}

void AndroidInterface::FacebookSharePhoto(const std::string& image, const std::string& identifier) {
    Send(Wrapper::Social, "facebookSharePhoto", "(Ljava/lang/String;Ljava/lang/String;)V", {image, identifier}, &identifier);
}

void AndroidInterface::FacebookShareLink(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier) {
    // Five strings in a row: url, title, imageUrl, des, identifier. FacebookShareFeed sends the
    // same list under another method name, so a change to one usually concerns the other.
    Send(Wrapper::Social, "facebookShareLink", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {url, title, imageUrl, des, identifier}, &identifier);
}

void AndroidInterface::FacebookShareFeed(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier) {
    Send(Wrapper::Social, "facebookShareFeed", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {url, title, imageUrl, des, identifier}, &identifier);
}

void AndroidInterface::InstagramShareFeed(const std::string& image, const std::string& identifier) {
    // The Java name has an extra "To" compared with the C++ name, here and in
    // InstagramShareStories. The string has to match the Java side, so renaming the C++ method
    // must leave it alone.
    Send(Wrapper::Social, "instagramShareToFeed", "(Ljava/lang/String;Ljava/lang/String;)V", {image, identifier}, &identifier);
}

void AndroidInterface::InstagramShareStories(const std::string& image, const std::string& identifier) {
    Send(Wrapper::Social, "instagramShareToStories", "(Ljava/lang/String;Ljava/lang/String;)V", {image, identifier}, &identifier);
}

// Uses the Cs wrapper and expects a reply. The two AIHelp methods after it use the same wrapper
// but pass no identifier.
void AndroidInterface::ShowCustomerSupport(const std::string& info, const std::string& identifier) {
    Send(Wrapper::Cs, "showCustomerSupport", "(Ljava/lang/String;Ljava/lang/String;)V", {info, identifier}, &identifier);
}

void AndroidInterface::AIHelpSetUser(const std::string& info) {
    Send(Wrapper::Cs, "aiHelpSetUser", "(Ljava/lang/String;)V", {info});
}

// Both strings go to Java unchanged, with entranceId first.
void AndroidInterface::AIHelpShowWithConfig(const std::string& entranceId, const std::string& message) {
    Send(Wrapper::Cs, "aiHelpShowWithConfig", "(Ljava/lang/String;Ljava/lang/String;)V", {entranceId, message});
}

// Both overloads call a Java method named "translate", and the descriptor tells them apart: two
// strings here, three in the next one. This form leaves the target language to the Java side.
void AndroidInterface::GoogleTranslate(const std::string& text, const std::string& identifier) {
    Send(Wrapper::Ux, "translate", "(Ljava/lang/String;Ljava/lang/String;)V", {text, identifier}, &identifier);
}

void AndroidInterface::GoogleTranslate(const std::string& text, const std::string& toLanguage, const std::string& identifier) {
    // toLanguage sits between the text and the identifier. With the two-string descriptor this
    // call would ask for the other Java overload.
    Send(Wrapper::Ux, "translate", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {text, toLanguage, identifier}, &identifier);
}

void AndroidInterface::StoreRating() {
    Send(Wrapper::Ux, "storeRating", "()V", {});
}

// The permission name is passed on as text, and the reply is tied to the identifier. Nothing is
// granted or known yet when this method returns.
void AndroidInterface::RequestPermission(const std::string& permission, const std::string& identifier) {
    Send(Wrapper::Ux, "requestPermission", "(Ljava/lang/String;Ljava/lang/String;)V", {permission, identifier}, &identifier);
}

// The first method on the Engage wrapper, which also serves the web view, IronSource and the
// in-app button calls below.
void AndroidInterface::FirebaseRemoteConfig(const std::string& identifier) {
    Send(Wrapper::Engage, "firebaseRemoteConfig", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

void AndroidInterface::ShowWebView(const std::string& url, const std::string& identifier) {
    Send(Wrapper::Engage, "showWebView", "(Ljava/lang/String;Ljava/lang/String;)V", {url, identifier}, &identifier);
}

void AndroidInterface::IronSourceInit(const std::string& userID, const std::string& identifier) {
    (void)userID;  // not sent
    // The Java name is "initIronSource", not the C++ name with a small first letter. Only the
    // identifier travels; a user id reaches Java through IronSourceSetDynamicUserId, which is a
    // call of its own.
    Send(Wrapper::Engage, "initIronSource", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

void AndroidInterface::IronSourceSetMetaData(const std::string& adapters) {
    Send(Wrapper::Engage, "ironSourceSetMetaData", "(Ljava/lang/String;)V", {adapters});
}

// Takes no identifier, so no reply is tied to this call and Send has nothing to forget if it
// fails.
void AndroidInterface::IronSourceShowVideoAd(const std::string& rewardVideo) {
    Send(Wrapper::Engage, "ironSourceShowVideoAd", "(Ljava/lang/String;)V", {rewardVideo});
}

void AndroidInterface::IronSourceInitAdQuality() {
    Send(Wrapper::Engage, "ironSourceInitAdQuality", "()V", {});
}

void AndroidInterface::IronSourceValidateIntegration() {
    Send(Wrapper::Engage, "ironSourceValidateIntegration", "()V", {});
}

void AndroidInterface::IronSourceSetDynamicUserId(const std::string& userID) {
    Send(Wrapper::Engage, "ironSourceSetDynamicUserId", "(Ljava/lang/String;)V", {userID});
}

// Passes an identifier like a request, although the name speaks of an event: the Java side
// receives it when this is called, not when a button is pressed.
void AndroidInterface::OnCleverTapInAppButtonClick(const std::string& identifier) {
    Send(Wrapper::Engage, "onCleverTapInAppButtonClick", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

// Calls the wrapper directly and not through Send, for two reasons: the text has to be returned,
// and Send returns nothing. As a result there is no play check, so the value can be asked for at
// any time, and the first use may create the whole wrapper set. Creation errors reach the caller.
std::string AndroidInterface::GetDeviceId() {
    return Wrappers().Call(Wrapper::Utils, "getDeviceId", "()Ljava/lang/String;", {}).Text();
}

// The part of the descriptor after the parentheses is the return type, a String here and V for the
// calls through Send. Text() then takes the string out of the returned value.
std::string AndroidInterface::GetCountry() {
    return Wrappers().Call(Wrapper::Utils, "getCountry", "()Ljava/lang/String;", {}).Text();
}

std::string AndroidInterface::GetCurrentLanguage() {
    return Wrappers().Call(Wrapper::Utils, "getCurrentLanguage", "()Ljava/lang/String;", {}).Text();
}

// info is one string that goes to the Iap wrapper as it is. The purchase has not finished when
// this returns; the identifier links the later outcome to the request.
void AndroidInterface::Purchase(const std::string& info, const std::string& identifier) {
    Send(Wrapper::Iap, "purchase", "(Ljava/lang/String;Ljava/lang/String;)V", {info, identifier}, &identifier);
}

// All the ids travel in a single string, and this layer neither splits nor checks it.
void AndroidInterface::GetProducts(const std::string& ids, const std::string& identifier) {
    Send(Wrapper::Iap, "getProducts", "(Ljava/lang/String;Ljava/lang/String;)V", {ids, identifier}, &identifier);
}

void AndroidInterface::CheckReward(const std::string& identifier) {
    Send(Wrapper::Iap, "checkReward", "(Ljava/lang/String;)V", {identifier}, &identifier);
}

// Unlike CheckReward, which sends only the identifier, this one also hands over an info string,
// placed first.
void AndroidInterface::VerifyReward(const std::string& info, const std::string& identifier) {
    Send(Wrapper::Iap, "verifyReward", "(Ljava/lang/String;Ljava/lang/String;)V", {info, identifier}, &identifier);
}

// The three guild events share one list: roleId, serverId, guildId, guildName, extraData. With
// five strings of the same type, neither the compiler nor the descriptor notices two that have
// been exchanged.
void AndroidInterface::ScCreateGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) {
    Send(Wrapper::Analytics, "scCreateGuild", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, guildId, guildName, extraData});
}

void AndroidInterface::ScJoinGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) {
    Send(Wrapper::Analytics, "scJoinGuild", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, guildId, guildName, extraData});
}

void AndroidInterface::ScQuitGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) {
    Send(Wrapper::Analytics, "scQuitGuild", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, guildId, guildName, extraData});
}

// The platform takes third place, before extraData. ScRemoveFriendFromList keeps the same order,
// so the two events can be compared field by field.
void AndroidInterface::ScAddFriendToList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData) {
    Send(Wrapper::Analytics, "scAddFriendToList", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, platform, extraData});
}

void AndroidInterface::ScRemoveFriendFromList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData) {
    Send(Wrapper::Analytics, "scRemoveFriendFromList", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, platform, extraData});
}

// These shorter events carry only the role, the server and extraData. The Facebook and Instagram
// variants go to the Analytics wrapper, so they record a share and do not perform one;
// FacebookSharePhoto and its neighbours on the Social wrapper are the calls for that.
void AndroidInterface::ScShareToFacebook(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "scShareToFacebook", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, extraData});
}

void AndroidInterface::ScInviteFacebookFriend(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "scInviteFacebookFriend", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, extraData});
}

void AndroidInterface::ScShareToInstagram(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "scShareToInstagram", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, extraData});
}

void AndroidInterface::MiscSwitchAccount(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "miscSwitchAccount", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, extraData});
}

// Reports to the Analytics wrapper only. Opening the support screen is the job of
// ShowCustomerSupport on the Cs wrapper.
void AndroidInterface::MiscCustomerSupport(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "miscCustomerSupport", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, extraData});
}

void AndroidInterface::MiscCustomEvent(const std::string& eventName, const std::string& extraData) {
    Send(Wrapper::Analytics, "miscCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {eventName, extraData});
}

// Takes the role's id and name and, unlike the events around it, neither a server nor extraData.
void AndroidInterface::MiscConfigAnalytics(const std::string& roleId, const std::string& roleName) {
    Send(Wrapper::Analytics, "miscConfigAnalytics", "(Ljava/lang/String;Ljava/lang/String;)V", {roleId, roleName});
}

// The descriptor has "ID" after the first string: the int network and then the double revenue,
// with the currency following. AppsFlyerAdRevenue puts the currency before the amount.
void AndroidInterface::MiscAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, double revenue, const std::string& currencyCode, const std::string& extraData) {
    Send(Wrapper::Analytics, "miscAdRevenue", "(Ljava/lang/String;IDLjava/lang/String;Ljava/lang/String;)V", {monetizationNetwork, mediationNetwork, revenue, currencyCode, extraData});
}

void AndroidInterface::IapOpenShop(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "iapOpenShop", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, extraData});
}

// Seven strings, the price among them: itemPrice is text here and stays text, so its format is up
// to the caller. The purchased and canceled events below send the same seven in the same order.
void AndroidInterface::IapClickToBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    Send(Wrapper::Analytics, "iapClickToBuyItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, itemId, itemName, itemPrice, itemCurrency, extraData});
}

// Only reports a purchase to Analytics. Purchase, on the Iap wrapper, is the method that starts
// one.
void AndroidInterface::IapPurchasedItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    Send(Wrapper::Analytics, "iapPurchasedItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, itemId, itemName, itemPrice, itemCurrency, extraData});
}

void AndroidInterface::IapPurchasedCanceledItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    Send(Wrapper::Analytics, "iapPurchasedCanceledItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, itemId, itemName, itemPrice, itemCurrency, extraData});
}

void AndroidInterface::IapVipLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentVipLevel, const std::string& extraData) {
    Send(Wrapper::Analytics, "iapVipLevelUp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, currentVipLevel, extraData});
}

// Eight strings, with itemVipLevel placed between the name and the price. The other item events
// have no such field, so their lists do not line up with this one after itemName.
void AndroidInterface::IapBuyVipRewardLevel(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemVipLevel, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    Send(Wrapper::Analytics, "iapBuyVipRewardLevel", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, itemId, itemName, itemVipLevel, itemPrice, itemCurrency, extraData});
}

// The quest and daily reward events differ only in the third string, which holds the id of the
// quest or reward.
void AndroidInterface::MdaMainQuest(const std::string& roleId, const std::string& serverId, const std::string& mainQuestId, const std::string& extraData) {
    Send(Wrapper::Analytics, "mdaMainQuest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, mainQuestId, extraData});
}

void AndroidInterface::MdaDailyQuest(const std::string& roleId, const std::string& serverId, const std::string& dailyQuestId, const std::string& extraData) {
    Send(Wrapper::Analytics, "mdaDailyQuest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, dailyQuestId, extraData});
}

void AndroidInterface::MdaGrantDailyReward(const std::string& roleId, const std::string& serverId, const std::string& dailyRewardId, const std::string& extraData) {
    Send(Wrapper::Analytics, "mdaGrantDailyReward", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, dailyRewardId, extraData});
}

// The quantity comes after the currency and just before extraData, and like the price it is text.
// MdaSpendItem takes the same eight strings, so only the method name tells buying from spending.
void AndroidInterface::MdaBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData) {
    Send(Wrapper::Analytics, "mdaBuyItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, itemId, itemName, itemPrice, itemCurrency, itemQuantity, extraData});
}

void AndroidInterface::MdaSpendItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData) {
    Send(Wrapper::Analytics, "mdaSpendItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, itemId, itemName, itemPrice, itemCurrency, itemQuantity, extraData});
}

void AndroidInterface::MdaGacha(const std::string& roleId, const std::string& serverId, const std::string& gachaType, const std::string& extraData) {
    Send(Wrapper::Analytics, "mdaGacha", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, gachaType, extraData});
}

// currentLevel is a string as well, so a numeric level has to be turned into text by the caller.
void AndroidInterface::MdaLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentLevel, const std::string& extraData) {
    Send(Wrapper::Analytics, "mdaLevelUp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, currentLevel, extraData});
}

// Takes no role and no server, only extraData.
void AndroidInterface::NruAgreeAllTerm(const std::string& extraData) {
    Send(Wrapper::Analytics, "nruAgreeAllTerm", "(Ljava/lang/String;)V", {extraData});
}

// This event and NruNamedRole carry the server but no role id; NruCreateRoleSuccess is the first
// of the group to put a roleId in front.
void AndroidInterface::NruJoinedServer(const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruJoinedServer", "(Ljava/lang/String;Ljava/lang/String;)V", {serverId, extraData});
}

void AndroidInterface::NruNamedRole(const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruNamedRole", "(Ljava/lang/String;Ljava/lang/String;)V", {serverId, extraData});
}

void AndroidInterface::NruCreateRoleSuccess(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruCreateRoleSuccess", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, extraData});
}

// The five tutorial methods share one argument list. The stage is fixed by the Java method name,
// while progress is a separate text that is not compared with it, so the caller has to keep the
// two in step.
void AndroidInterface::NruTutorialStart(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruTutorialStart", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, progress, extraData});
}

void AndroidInterface::NruTutorialProgress25(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruTutorialProgress25", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, progress, extraData});
}

void AndroidInterface::NruTutorialProgress50(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruTutorialProgress50", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, progress, extraData});
}

void AndroidInterface::NruTutorialProgress75(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruTutorialProgress75", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, progress, extraData});
}

void AndroidInterface::NruTutorialProgressFinish(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    Send(Wrapper::Analytics, "nruTutorialProgressFinish", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {roleId, serverId, progress, extraData});
}

// The next five methods, down to RegCheckConfigurationEnd, send only extraData, so they work
// before any role or server is known.
void AndroidInterface::RegSplashScreen(const std::string& extraData) {
    Send(Wrapper::Analytics, "regSplashScreen", "(Ljava/lang/String;)V", {extraData});
}

void AndroidInterface::RegAppOpen(const std::string& extraData) {
    Send(Wrapper::Analytics, "regAppOpen", "(Ljava/lang/String;)V", {extraData});
}

void AndroidInterface::RegGetConfiguration(const std::string& extraData) {
    Send(Wrapper::Analytics, "regGetConfiguration", "(Ljava/lang/String;)V", {extraData});
}

void AndroidInterface::RegCheckConfigurationStart(const std::string& extraData) {
    Send(Wrapper::Analytics, "regCheckConfigurationStart", "(Ljava/lang/String;)V", {extraData});
}

void AndroidInterface::RegCheckConfigurationEnd(const std::string& extraData) {
    Send(Wrapper::Analytics, "regCheckConfigurationEnd", "(Ljava/lang/String;)V", {extraData});
}

// size is text and goes first. The 25, 50 and 75 variants and the finish event are separate Java
// methods, and nothing here works out the percentage or makes sure they are called in order.
void AndroidInterface::RegCDNDownloadStart(const std::string& size, const std::string& extraData) {
    Send(Wrapper::Analytics, "regCDNDownloadStart", "(Ljava/lang/String;Ljava/lang/String;)V", {size, extraData});
}

void AndroidInterface::RegCDNDownload25(const std::string& size, const std::string& extraData) {
    Send(Wrapper::Analytics, "regCDNDownload25", "(Ljava/lang/String;Ljava/lang/String;)V", {size, extraData});
}

void AndroidInterface::RegCDNDownload50(const std::string& size, const std::string& extraData) {
    Send(Wrapper::Analytics, "regCDNDownload50", "(Ljava/lang/String;Ljava/lang/String;)V", {size, extraData});
}

void AndroidInterface::RegCDNDownload75(const std::string& size, const std::string& extraData) {
    Send(Wrapper::Analytics, "regCDNDownload75", "(Ljava/lang/String;Ljava/lang/String;)V", {size, extraData});
}

void AndroidInterface::RegCDNDownloadFinish(const std::string& size, const std::string& extraData) {
    Send(Wrapper::Analytics, "regCDNDownloadFinish", "(Ljava/lang/String;Ljava/lang/String;)V", {size, extraData});
}

// Takes the same size and extraData pair as the download events, under its own method names for
// start and end.
void AndroidInterface::RegExtractResourceStart(const std::string& size, const std::string& extraData) {
    Send(Wrapper::Analytics, "regExtractResourceStart", "(Ljava/lang/String;Ljava/lang/String;)V", {size, extraData});
}

void AndroidInterface::RegExtractResourceEnd(const std::string& size, const std::string& extraData) {
    Send(Wrapper::Analytics, "regExtractResourceEnd", "(Ljava/lang/String;Ljava/lang/String;)V", {size, extraData});
}

// Goes to the MetaAds wrapper with an identifier, so a failed call also drops the pending reply.
void AndroidInterface::ShowInterstitial(const std::string& placementId, const std::string& identifier) {
    Send(Wrapper::MetaAds, "showInterstitial", "(Ljava/lang/String;Ljava/lang/String;)V", {placementId, identifier}, &identifier);
}

// Four strings with the identifier last. ShowRewardedInterstitial has the same list and
// descriptor, so the method name alone decides which kind of ad is requested.
void AndroidInterface::ShowRewardedVideo(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier) {
    Send(Wrapper::MetaAds, "showRewardedVideo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {placementId, userId, currency, identifier}, &identifier);
}

void AndroidInterface::ShowRewardedInterstitial(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier) {
    Send(Wrapper::MetaAds, "showRewardedInterstitial", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {placementId, userId, currency, identifier}, &identifier);
}

// The platforms are chosen by the third string, unlike the events above that have one method per
// service. It uses the Analytics wrapper and takes no identifier.
void AndroidInterface::SendCustomEvent(const std::string& eventName, const std::string& parameters, const std::string& platforms) {
    Send(Wrapper::Analytics, "sendCustomEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {eventName, parameters, platforms});
}

}  // namespace Drav::DravSDK
