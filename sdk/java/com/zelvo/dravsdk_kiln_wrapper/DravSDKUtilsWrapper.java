package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKUtilsWrapper {
    public DravSDKUtilsWrapper() {
        WireStub.call("new DravSDKUtilsWrapper").done();
    }

    public String getDeviceId() {
        return WireStub.call("getDeviceId").result();
    }

    public String getCountry() {
        return WireStub.call("getCountry").result();
    }

    public String getCurrentLanguage() {
        return WireStub.call("getCurrentLanguage").result();
    }
}
