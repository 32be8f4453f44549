package com.corvane.bridge;

/**
 * Java's way into the engine's message queue: a message names a scene object,
 * one of its methods and a text, and is delivered on the engine's main thread
 * at the start of the next frame. The native side binds {@link #post} when it
 * starts; it may be called from any thread.
 */
public final class EngineMessenger {
    private EngineMessenger() {}

    public static native void post(String objectName, String method, String text);
}
