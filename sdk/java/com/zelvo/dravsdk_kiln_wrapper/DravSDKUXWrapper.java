package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKUXWrapper {
    public DravSDKUXWrapper() {
        WireStub.call("new DravSDKUXWrapper").done();
    }

    public void translate(String text, String identifier) {
        WireStub.call("translate", text, identifier).answer(identifier);
    }

    public void translate(String text, String toLanguage, String identifier) {
        WireStub.call("translate", text, toLanguage, identifier).answer(identifier);
    }

    public void storeRating() {
        WireStub.call("storeRating").done();
    }

    public void requestPermission(String permission, String identifier) {
        WireStub.call("requestPermission", permission, identifier).answer(identifier);
    }
}
