package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKLoginWrapper {
    public DravSDKLoginWrapper() {
        WireStub.call("new DravSDKLoginWrapper").done();
    }

    public void showFormLogin(String identifier) {
        WireStub.call("showFormLogin", identifier).answer(identifier);
    }

    public void autoLogin(String identifier) {
        WireStub.call("autoLogin", identifier).answer(identifier);
    }

    public void directLogin(int channel, String identifier) {
        WireStub.call("directLogin", channel, identifier).answer(identifier);
    }

    public void logout() {
        WireStub.call("logout").done();
    }

    public void getCurrentUser(String identifier) {
        WireStub.call("getCurrentUser", identifier).answer(identifier);
    }

    public void quickLogin(String identifier) {
        WireStub.call("quickLogin", identifier).answer(identifier);
    }

    public void manageAccount(String identifier) {
        WireStub.call("manageAccount", identifier).answer(identifier);
    }
}
