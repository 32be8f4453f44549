package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKEngageWrapper {
    public DravSDKEngageWrapper() {
        WireStub.call("new DravSDKEngageWrapper").done();
    }

    public void firebaseRemoteConfig(String identifier) {
        WireStub.call("firebaseRemoteConfig", identifier).answer(identifier);
    }

    public void showWebView(String url, String identifier) {
        WireStub.call("showWebView", url, identifier).answer(identifier);
    }

    public void initIronSource(String identifier) {
        WireStub.call("initIronSource", identifier).answer(identifier);
    }

    public void ironSourceSetMetaData(String adapters) {
        WireStub.call("ironSourceSetMetaData", adapters).done();
    }

    public void ironSourceShowVideoAd(String rewardVideo) {
        WireStub.call("ironSourceShowVideoAd", rewardVideo).done();
    }

    public void ironSourceInitAdQuality() {
        WireStub.call("ironSourceInitAdQuality").done();
    }

    public void ironSourceValidateIntegration() {
        WireStub.call("ironSourceValidateIntegration").done();
    }

    public void ironSourceSetDynamicUserId(String userID) {
        WireStub.call("ironSourceSetDynamicUserId", userID).done();
    }

    public void onCleverTapInAppButtonClick(String identifier) {
        WireStub.call("onCleverTapInAppButtonClick", identifier).answer(identifier);
    }
}
