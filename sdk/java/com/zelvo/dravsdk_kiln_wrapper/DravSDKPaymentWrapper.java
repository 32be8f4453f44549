package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKPaymentWrapper {
    public DravSDKPaymentWrapper() {
        WireStub.call("new DravSDKPaymentWrapper").done();
    }

    public void purchase(String info, String identifier) {
        WireStub.call("purchase", info, identifier).answer(identifier);
    }

    public void getProducts(String ids, String identifier) {
        WireStub.call("getProducts", ids, identifier).answer(identifier);
    }

    public void checkReward(String identifier) {
        WireStub.call("checkReward", identifier).answer(identifier);
    }

    public void verifyReward(String info, String identifier) {
        WireStub.call("verifyReward", info, identifier).answer(identifier);
    }
}
