package org.tessolin.game;

import java.util.ArrayList;
import java.util.List;

// Host activity for the JNI tests: its static methods record each call.
public class TessolinActivity {
    private static final List<String> calls = new ArrayList<>();
    private static String lastTweet = null;

    public static void launchTwitter(String text) {
        calls.add("launchTwitter");
        lastTweet = text;
    }

    public static void showIconAd(int code) {
        calls.add("showIconAd(" + code + ")");
    }

    public static void showAdSplash(int code) {
        calls.add("showAdSplash(" + code + ")");
    }

    public static void showApplipromotion() {
        calls.add("showApplipromotion()");
    }

    public static String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    public static String lastTweet() {
        return lastTweet;
    }
}
