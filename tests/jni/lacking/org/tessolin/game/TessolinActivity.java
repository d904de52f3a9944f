package org.tessolin.game;

import java.util.ArrayList;
import java.util.List;

// A host activity without showIconAd, whose showAdSplash throws.
public class TessolinActivity {
    private static final List<String> calls = new ArrayList<>();

    public static void launchTwitter(String text) {
        calls.add("launchTwitter");
    }

    public static void showAdSplash(int code) {
        throw new IllegalStateException("no splash here");
    }

    public static void showApplipromotion() {
        calls.add("showApplipromotion()");
    }

    public static String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }
}
