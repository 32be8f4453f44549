/*
 * Drives the callback table of DravAPI without any platform layer: a test registers a callback
 * with AddAction, feeds an envelope to OnApiOk or OnApiError as the native side would, and looks
 * at what the callback received and whether the entry is still pending. An answer under the bare
 * identifier uses the entry up, while one with the dnr- marker leaves it for further answers. The
 * rest covers how the value text is decoded into text, data or errors, and the Result type that
 * carries it. The table is static, so the fixture resets it around each test.
 */
#include "sdk/drav_api.h"

#include <gtest/gtest.h>

#include <regex>

#include "platform/base/statics.h"

namespace {

using namespace Drav::DravSDK;
namespace P = Corvane::Platform;

// The value is itself a string, so a JSON answer is encoded twice: the value {"a":1} travels as
// "{\"a\":1}" inside the envelope. The member names are lower case here, while WrapValue writes
// them capitalised; both forms have to be readable.
std::string Envelope(const std::string& id, const std::string& value) {
    Json e = Json::object();
    e["identifier"] = id;
    e["value"] = value;
    return e.dump();
}

class DravApiTest : public ::testing::Test {
protected:
    void SetUp() override { P::ResetAllStatics(); }
    void TearDown() override { P::ResetAllStatics(); }
};

TEST_F(DravApiTest, IdentifiersAreRandomLowerCaseGuids) {
    std::string a = DravAPI::AddAction(FlattenAction::UnitFlatten([](const Result<Unit>&) {}));
    std::string b = DravAPI::AddAction(FlattenAction::UnitFlatten([](const Result<Unit>&) {}));
    // Fixes the two places a version 4 GUID does not leave to chance: the third group starts with
    // 4 and the fourth with 8, 9, a or b. Upper-case digits do not match.
    const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(a, guid)) << a;
    EXPECT_NE(a, b);
    EXPECT_EQ(DravAPI::PendingCount(), 2u);
}

TEST_F(DravApiTest, DoNotRemoveMarkerKeepsTheEntryUntilABareAnswer) {
    int calls = 0;
    std::string id = DravAPI::AddAction(FlattenAction::UnitFlatten([&](const Result<Unit>& r) {
        EXPECT_TRUE(r.IsSuccess());
        ++calls;
    }));
    // Two marked answers bring calls to 2 with the entry kept; the bare one below makes it 3 and
    // removes the entry.
    DravAPI::OnApiOk(Envelope("dnr-" + id, ""));
    DravAPI::OnApiOk(Envelope("dnr-" + id, "ignored for unit answers"));
    EXPECT_TRUE(DravAPI::IsPending(id));
    DravAPI::OnApiOk(Envelope(id, ""));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(DravAPI::IsPending(id));
    DravAPI::OnApiOk(Envelope(id, ""));  // answered already: dropped
    EXPECT_EQ(calls, 3);
}

TEST_F(DravApiTest, IdentifierLookupTrimsAndTakesTheMarkerOut) {
    int calls = 0;
    std::string id = DravAPI::AddAction(FlattenAction::UnitFlatten([&](const Result<Unit>&) { ++calls; }));
    // Puts the marker after the first eight digits, in front of the first hyphen. Taking it out
    // gives the registered identifier back.
    std::string middle = id.substr(0, 8) + "dnr-" + id.substr(8);
    DravAPI::OnApiOk(Envelope(middle, ""));
    EXPECT_TRUE(DravAPI::IsPending(id)) << "a marker anywhere keeps the entry";
    DravAPI::OnApiOk(Envelope("  " + id + "\t", ""));
    EXPECT_FALSE(DravAPI::IsPending(id));
    EXPECT_EQ(calls, 2);
    // Both markers go, which leaves " a-b ", and the trim takes the outer spaces.
    EXPECT_EQ(DravAPI::ReplaceDontRemove(" dnr-a-dnr-b "), "a-b");
}

TEST_F(DravApiTest, TextAnswersAreUnquotedOrTakenAsTheyCame) {
    struct Case {
        const char* why;
        std::string value;
        std::string expected;
    } cases[] = {
        {"a JSON string is unquoted", "\"abc\"", "abc"},
        {"plain text stays", "abc", "abc"},
        {"an object reaches the game as its text", "{\"a\":1}", "{\"a\":1}"},
        {"a number in its JSON text", "12.5", "12.5"},
        {"a boolean in its JSON text", "true", "true"},
        {"JSON null gives the empty text", "null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A start value that no case expects, so the empty text of the null case cannot be
        // mistaken for a callback that never ran.
        std::string got = "unset";
        // Each case registers afresh because its bare answer uses the entry up.
        std::string id = DravAPI::AddAction(
            FlattenAction::JsonFlatten<std::string>([&](const Result<std::string>& r) { got = r.value; }));
        DravAPI::OnApiOk(Envelope(id, c.value));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(DravApiTest, DataAnswersDecodeWithMembersInAnyCaseAndEnumsByNameOrNumber) {
    DravUserInfo got;
    std::string id = DravAPI::AddAction(
        FlattenAction::JsonFlatten<DravUserInfo>([&](const Result<DravUserInfo>& r) { got = r.value; }));
    // USERID and loginChannel match despite their case, guest is read as an enum name, the unknown
    // member is skipped, and the absent email stays empty.
    DravAPI::OnApiOk(Envelope(id, R"({"USERID":"u1","loginChannel":"guest","lastUpdateSession":1.5,"unknown":3})"));
    EXPECT_EQ(got.UserId(), "u1");
    EXPECT_EQ(got.LoginChannel(), LoginChannel::Guest);
    EXPECT_EQ(got.LastUpdateSession(), 1.5);
    EXPECT_EQ(got.Email(), "");

    ZelvoGames::ZLSDK::ZLSDKPaymentProducts products;
    id = DravAPI::AddAction(FlattenAction::JsonFlatten<ZelvoGames::ZLSDK::ZLSDKPaymentProducts>(
        [&](const auto& r) { products = r.value; }));
    DravAPI::OnApiOk(Envelope(id, R"({"products":[{"itemId":"gem","price":0.99,"priceMicros":990000}]})"));
    ASSERT_EQ(products.Products().size(), 1u);
    EXPECT_EQ(products.Products()[0].PriceMicros(), 990000u);

    // A value that is not JSON of the type: the error goes to the caller and the callback is not called.
    int calls = 0;
    id = DravAPI::AddAction(FlattenAction::JsonFlatten<DravUserInfo>([&](const auto&) { ++calls; }));
    // The entry is gone even though decoding failed, so a corrected answer under the same
    // identifier would be dropped.
    EXPECT_THROW(DravAPI::OnApiOk(Envelope(id, "not json")), P::FormatException);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(DravAPI::IsPending(id));
}

TEST_F(DravApiTest, FailuresDecodeAsErrorsAndNullIsCodeZero) {
    struct Case {
        const char* why;
        std::string value;
        int code;
        std::string message;
    } cases[] = {
        {"plain", R"({"code":7,"message":"no"})", 7, "no"},
        {"capital names and an extra member", R"({"CODE":9,"Message":"x","extra":true})", 9, "x"},
        {"JSON null: code 0, empty text", "null", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starts as a success, so the failure checked below must have come from the answer.
        Result<std::string> got = Result<std::string>::Ok("unset");
        std::string id = DravAPI::AddAction(
            FlattenAction::JsonFlatten<std::string>([&](const Result<std::string>& r) { got = r; }));
        DravAPI::OnApiError(Envelope(id, c.value));
        EXPECT_TRUE(got.IsFailure());
        EXPECT_EQ(got.error.Code(), c.code);
        EXPECT_EQ(got.error.Message(), c.message);
    }
}

TEST_F(DravApiTest, NotApplicableAnswersAtOnceWith404) {
    Result<Unit> got = Result<Unit>::Ok(Unit::Value);
    std::string id = DravAPI::AddAction(FlattenAction::UnitFlatten([&](const Result<Unit>& r) { got = r; }));
    // Needs no envelope: the callback has already run when this returns, and the entry is removed
    // as with a bare answer.
    DravAPI::NotApplicable(id);
    EXPECT_TRUE(got.IsFailure());
    EXPECT_EQ(got.error.Code(), 404);
    EXPECT_EQ(got.error.Message(), "This feature is not supported!");
    EXPECT_FALSE(DravAPI::IsPending(id));
}

TEST_F(DravApiTest, EnvelopesWithoutAKnownIdentifierAreIgnoredAndMalformedOnesThrowWithoutQuoting) {
    // A null envelope, one without an identifier and one with an unknown identifier all pass
    // without an exception; only text that cannot be parsed throws.
    DravAPI::OnApiOk("null");
    DravAPI::OnApiOk(R"({"value":"x"})");
    DravAPI::OnApiOk(Envelope("never-registered", "x"));
    // Caught by hand rather than with EXPECT_THROW because the message is inspected: it must not
    // repeat any of the payload.
    try {
        DravAPI::OnApiOk("{\"identifier\": \"secret-session-token");
        FAIL() << "no error";
    } catch (const P::FormatException& e) {
        EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
    }
    // The envelope this side writes reads back.
    auto p = CallbackPayload::FromJson(CallbackPayload::WrapValue("id1", "v"));
    EXPECT_EQ(p.Identifier(), "id1");
    EXPECT_EQ(p.Value(), "v");
    EXPECT_EQ(CallbackPayload::WrapValue("id1", "v"), R"({"Identifier":"id1","Value":"v"})");
}

TEST_F(DravApiTest, ResultsMatchAndRefuseEmptyCallbacks) {
    auto ok = Result<int>::Ok(5);
    EXPECT_TRUE(ok.IsSuccess());
    EXPECT_FALSE(ok.IsFailure());
    int seen = 0, errors = 0;
    ok.MatchError([&](const Error&) { ++errors; });
    ok.Match([&](const int& v) { seen = v; }, [&](const Error&) { ++errors; });
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(errors, 0);
    try {
        // The value callback raises seen from 5 to 6 before the null one is noticed, so a caller
        // that catches this exception must expect the first callback's effects to have happened.
        ok.Match([&](const int&) { ++seen; }, nullptr);
        FAIL();
    } catch (const P::Exception& e) {
        EXPECT_STREQ(e.what(), "Match callback is null!");
    }
    EXPECT_EQ(seen, 6) << "the success callback runs before the empty second one is refused";
    EXPECT_THROW(ok.MatchOk(nullptr), P::Exception);
}

TEST_F(DravApiTest, AnalyticsPlatformWritesItsProperties) {
    ZelvoGames::ZLSDK::ZLSDKAnalyticsPlatform p(ZelvoGames::ZLSDK::ZLSDKAnalyticsProvider::Firebase, "fb_");
    // The enum is written as its number. Provider comes before Prefix, so members keep a fixed
    // order that is not alphabetical, and the comparison depends on it.
    EXPECT_EQ(ToJson(p).dump(), R"({"Provider":1,"Prefix":"fb_"})");
    EXPECT_EQ(ToJson(std::vector<ZelvoGames::ZLSDK::ZLSDKAnalyticsPlatform>{p}).dump(),
              R"([{"Provider":1,"Prefix":"fb_"}])");
}

}  // namespace
