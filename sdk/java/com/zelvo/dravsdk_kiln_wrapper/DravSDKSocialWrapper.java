package com.zelvo.dravsdk_kiln_wrapper;

import com.corvane.sdkstub.WireStub;

/** Stand-in for the publisher's wrapper of this name: records each call and answers through WireStub. */
public class DravSDKSocialWrapper {
    public DravSDKSocialWrapper() {
        WireStub.call("new DravSDKSocialWrapper").done();
    }

    public void facebookGetProfile(String identifier) {
        WireStub.call("facebookGetProfile", identifier).answer(identifier);
    }

    public void facebookGetFriends(int offset, int count, String identifier) {
        WireStub.call("facebookGetFriends", offset, count, identifier).answer(identifier);
    }

    public void facebookInviteFriends(String message, int type, String identifier) {
        WireStub.call("facebookInviteFriends", message, type, identifier).answer(identifier);
    }

    public void facebookSharePhoto(String image, String identifier) {
        WireStub.call("facebookSharePhoto", image, identifier).answer(identifier);
    }

    public void facebookShareLink(String url, String title, String imageUrl, String des, String identifier) {
        WireStub.call("facebookShareLink", url, title, imageUrl, des, identifier).answer(identifier);
    }

    public void facebookShareFeed(String url, String title, String imageUrl, String des, String identifier) {
        WireStub.call("facebookShareFeed", url, title, imageUrl, des, identifier).answer(identifier);
    }

    public void instagramShareToFeed(String image, String identifier) {
        WireStub.call("instagramShareToFeed", image, identifier).answer(identifier);
    }

    public void instagramShareToStories(String image, String identifier) {
        WireStub.call("instagramShareToStories", image, identifier).answer(identifier);
    }
}
