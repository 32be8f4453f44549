package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKAnalyticsWrapper {
    public DravSDKAnalyticsWrapper() {
        WireStub.call("new DravSDKAnalyticsWrapper").done();
    }

    public void dataPlatformCustomEvent(String name, String data) {
        WireStub.call("dataPlatformCustomEvent", name, data).done();
    }

    public void firebaseCustomEvent(String eventName, String data) {
        WireStub.call("firebaseCustomEvent", eventName, data).done();
    }

    public void facebookCustomEvent(String eventName, String data) {
        WireStub.call("facebookCustomEvent", eventName, data).done();
    }

    public void appsFlyerCustomEvent(String eventName, String data) {
        WireStub.call("appsFlyerCustomEvent", eventName, data).done();
    }

    public void appsFlyerAdRevenue(String monetizationNetwork, int mediationNetwork, String currencyCode, double eventRevenue, String extData) {
        WireStub.call("appsFlyerAdRevenue", monetizationNetwork, mediationNetwork, currencyCode, eventRevenue, extData).done();
    }

    public void cdnDownloadStart(String data) {
        WireStub.call("cdnDownloadStart", data).done();
    }

    public void cdnDownloadComplete(String data) {
        WireStub.call("cdnDownloadComplete", data).done();
    }

    public void cdnExtractResourceStart(String data) {
        WireStub.call("cdnExtractResourceStart", data).done();
    }

    public void cdnExtractResourceComplete(String data) {
        WireStub.call("cdnExtractResourceComplete", data).done();
    }

    public void cleverTapCustomEvent(String name, String data) {
        WireStub.call("cleverTapCustomEvent", name, data).done();
    }

    public void thinkingDataSetRole(String name, String id) {
        WireStub.call("thinkingDataSetRole", name, id).done();
    }

    public void thinkingDataCustomEvent(String name, String data) {
        WireStub.call("thinkingDataCustomEvent", name, data).done();
    }

    public void scCreateGuild(String roleId, String serverId, String guildId, String guildName, String extraData) {
        WireStub.call("scCreateGuild", roleId, serverId, guildId, guildName, extraData).done();
    }

    public void scJoinGuild(String roleId, String serverId, String guildId, String guildName, String extraData) {
        WireStub.call("scJoinGuild", roleId, serverId, guildId, guildName, extraData).done();
    }

    public void scQuitGuild(String roleId, String serverId, String guildId, String guildName, String extraData) {
        WireStub.call("scQuitGuild", roleId, serverId, guildId, guildName, extraData).done();
    }

    public void scAddFriendToList(String roleId, String serverId, String platform, String extraData) {
        WireStub.call("scAddFriendToList", roleId, serverId, platform, extraData).done();
    }

    public void scRemoveFriendFromList(String roleId, String serverId, String platform, String extraData) {
        WireStub.call("scRemoveFriendFromList", roleId, serverId, platform, extraData).done();
    }

    public void scShareToFacebook(String roleId, String serverId, String extraData) {
        WireStub.call("scShareToFacebook", roleId, serverId, extraData).done();
    }

    public void scInviteFacebookFriend(String roleId, String serverId, String extraData) {
        WireStub.call("scInviteFacebookFriend", roleId, serverId, extraData).done();
    }

    public void scShareToInstagram(String roleId, String serverId, String extraData) {
        WireStub.call("scShareToInstagram", roleId, serverId, extraData).done();
    }

    public void miscSwitchAccount(String roleId, String serverId, String extraData) {
        WireStub.call("miscSwitchAccount", roleId, serverId, extraData).done();
    }

    public void miscCustomerSupport(String roleId, String serverId, String extraData) {
        WireStub.call("miscCustomerSupport", roleId, serverId, extraData).done();
    }

    public void miscCustomEvent(String eventName, String extraData) {
        WireStub.call("miscCustomEvent", eventName, extraData).done();
    }

    public void miscConfigAnalytics(String roleId, String roleName) {
        WireStub.call("miscConfigAnalytics", roleId, roleName).done();
    }

    public void miscAdRevenue(String monetizationNetwork, int mediationNetwork, double revenue, String currencyCode, String extraData) {
        WireStub.call("miscAdRevenue", monetizationNetwork, mediationNetwork, revenue, currencyCode, extraData).done();
    }

    public void iapOpenShop(String roleId, String serverId, String extraData) {
        WireStub.call("iapOpenShop", roleId, serverId, extraData).done();
    }

    public void iapClickToBuyItem(String roleId, String serverId, String itemId, String itemName, String itemPrice, String itemCurrency, String extraData) {
        WireStub.call("iapClickToBuyItem", roleId, serverId, itemId, itemName, itemPrice, itemCurrency, extraData).done();
    }

    public void iapPurchasedItem(String roleId, String serverId, String itemId, String itemName, String itemPrice, String itemCurrency, String extraData) {
        WireStub.call("iapPurchasedItem", roleId, serverId, itemId, itemName, itemPrice, itemCurrency, extraData).done();
    }

    public void iapPurchasedCanceledItem(String roleId, String serverId, String itemId, String itemName, String itemPrice, String itemCurrency, String extraData) {
        WireStub.call("iapPurchasedCanceledItem", roleId, serverId, itemId, itemName, itemPrice, itemCurrency, extraData).done();
    }

    public void iapVipLevelUp(String roleId, String serverId, String currentVipLevel, String extraData) {
        WireStub.call("iapVipLevelUp", roleId, serverId, currentVipLevel, extraData).done();
    }

    public void iapBuyVipRewardLevel(String roleId, String serverId, String itemId, String itemName, String itemVipLevel, String itemPrice, String itemCurrency, String extraData) {
        WireStub.call("iapBuyVipRewardLevel", roleId, serverId, itemId, itemName, itemVipLevel, itemPrice, itemCurrency, extraData).done();
    }

    public void mdaMainQuest(String roleId, String serverId, String mainQuestId, String extraData) {
        WireStub.call("mdaMainQuest", roleId, serverId, mainQuestId, extraData).done();
    }

    public void mdaDailyQuest(String roleId, String serverId, String dailyQuestId, String extraData) {
        WireStub.call("mdaDailyQuest", roleId, serverId, dailyQuestId, extraData).done();
    }

    public void mdaGrantDailyReward(String roleId, String serverId, String dailyRewardId, String extraData) {
        WireStub.call("mdaGrantDailyReward", roleId, serverId, dailyRewardId, extraData).done();
    }

    public void mdaBuyItem(String roleId, String serverId, String itemId, String itemName, String itemPrice, String itemCurrency, String itemQuantity, String extraData) {
        WireStub.call("mdaBuyItem", roleId, serverId, itemId, itemName, itemPrice, itemCurrency, itemQuantity, extraData).done();
    }

    public void mdaSpendItem(String roleId, String serverId, String itemId, String itemName, String itemPrice, String itemCurrency, String itemQuantity, String extraData) {
        WireStub.call("mdaSpendItem", roleId, serverId, itemId, itemName, itemPrice, itemCurrency, itemQuantity, extraData).done();
    }

    public void mdaGacha(String roleId, String serverId, String gachaType, String extraData) {
        WireStub.call("mdaGacha", roleId, serverId, gachaType, extraData).done();
    }

    public void mdaLevelUp(String roleId, String serverId, String currentLevel, String extraData) {
        WireStub.call("mdaLevelUp", roleId, serverId, currentLevel, extraData).done();
    }

    public void nruAgreeAllTerm(String extraData) {
        WireStub.call("nruAgreeAllTerm", extraData).done();
    }

    public void nruJoinedServer(String serverId, String extraData) {
        WireStub.call("nruJoinedServer", serverId, extraData).done();
    }

    public void nruNamedRole(String serverId, String extraData) {
        WireStub.call("nruNamedRole", serverId, extraData).done();
    }

    public void nruCreateRoleSuccess(String roleId, String serverId, String extraData) {
        WireStub.call("nruCreateRoleSuccess", roleId, serverId, extraData).done();
    }

    public void nruTutorialStart(String roleId, String serverId, String progress, String extraData) {
        WireStub.call("nruTutorialStart", roleId, serverId, progress, extraData).done();
    }

    public void nruTutorialProgress25(String roleId, String serverId, String progress, String extraData) {
        WireStub.call("nruTutorialProgress25", roleId, serverId, progress, extraData).done();
    }

    public void nruTutorialProgress50(String roleId, String serverId, String progress, String extraData) {
        WireStub.call("nruTutorialProgress50", roleId, serverId, progress, extraData).done();
    }

    public void nruTutorialProgress75(String roleId, String serverId, String progress, String extraData) {
        WireStub.call("nruTutorialProgress75", roleId, serverId, progress, extraData).done();
    }

    public void nruTutorialProgressFinish(String roleId, String serverId, String progress, String extraData) {
        WireStub.call("nruTutorialProgressFinish", roleId, serverId, progress, extraData).done();
    }

    public void regSplashScreen(String extraData) {
        WireStub.call("regSplashScreen", extraData).done();
    }

    public void regAppOpen(String extraData) {
        WireStub.call("regAppOpen", extraData).done();
    }

    public void regGetConfiguration(String extraData) {
        WireStub.call("regGetConfiguration", extraData).done();
    }

    public void regCheckConfigurationStart(String extraData) {
        WireStub.call("regCheckConfigurationStart", extraData).done();
    }

    public void regCheckConfigurationEnd(String extraData) {
        WireStub.call("regCheckConfigurationEnd", extraData).done();
    }

    public void regCDNDownloadStart(String size, String extraData) {
        WireStub.call("regCDNDownloadStart", size, extraData).done();
    }

    public void regCDNDownload25(String size, String extraData) {
        WireStub.call("regCDNDownload25", size, extraData).done();
    }

    public void regCDNDownload50(String size, String extraData) {
        WireStub.call("regCDNDownload50", size, extraData).done();
    }

    public void regCDNDownload75(String size, String extraData) {
        WireStub.call("regCDNDownload75", size, extraData).done();
    }

    public void regCDNDownloadFinish(String size, String extraData) {
        WireStub.call("regCDNDownloadFinish", size, extraData).done();
    }

    public void regExtractResourceStart(String size, String extraData) {
        WireStub.call("regExtractResourceStart", size, extraData).done();
    }

    public void regExtractResourceEnd(String size, String extraData) {
        WireStub.call("regExtractResourceEnd", size, extraData).done();
    }

    public void sendCustomEvent(String eventName, String parameters, String platforms) {
        WireStub.call("sendCustomEvent", eventName, parameters, platforms).done();
    }
}
