package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class ZLSDKMetaAdsWrapper {
    public ZLSDKMetaAdsWrapper() {
        WireStub.call("new ZLSDKMetaAdsWrapper").done();
    }

    public void showInterstitial(String placementId, String identifier) {
        WireStub.call("showInterstitial", placementId, identifier).answer(identifier);
    }

    public void showRewardedVideo(String placementId, String userId, String currency, String identifier) {
        WireStub.call("showRewardedVideo", placementId, userId, currency, identifier).answer(identifier);
    }

    public void showRewardedInterstitial(String placementId, String userId, String currency, String identifier) {
        WireStub.call("showRewardedInterstitial", placementId, userId, currency, identifier).answer(identifier);
    }
}
