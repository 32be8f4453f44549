package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKCSWrapper {
    public DravSDKCSWrapper() {
        WireStub.call("new DravSDKCSWrapper").done();
    }

    public void showCustomerSupport(String info, String identifier) {
        WireStub.call("showCustomerSupport", info, identifier).answer(identifier);
    }

    public void aiHelpSetUser(String info) {
        WireStub.call("aiHelpSetUser", info).done();
    }

    public void aiHelpShowWithConfig(String entranceId, String message) {
        WireStub.call("aiHelpShowWithConfig", entranceId, message).done();
    }
}
