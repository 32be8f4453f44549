package com.facebook.ads;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the ad network's settings class the rewarded-ad manager calls. */
public final class AdSettings {
    private AdSettings() {}

    public static void setDataProcessingOptions(String[] options) {
        WireStub.call("setDataProcessingOptions", (Object) options).done();
    }

    public static void setDataProcessingOptions(String[] options, int country, int state) {
        WireStub.call("setDataProcessingOptions", options, country, state).done();
    }
}
