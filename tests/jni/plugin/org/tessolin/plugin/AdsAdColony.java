package org.tessolin.plugin;

// The ad plug-in's Java wrapper as far as the native side sees it: its two native callbacks.
public class AdsAdColony {
    static {
        System.load(System.getProperty("tessolin.native.library"));
    }

    public static native void nativeOnAdsResult(String className, int code, String zoneID, String msg);

    public static native void nativeOnPlayerGetPoints(String className, String text, boolean success, String name,
                                                      int amount);
}
