package com.quillmoor.game;

import quillmoor.Shell;

/**
 * The example game's host activity for the desktop: the shell calls its static methods by the
 * names of the host's requests, each with the script's text, and it answers through Shell.
 */
public final class MainActivity {
    private MainActivity() {}

    /** The publisher's login; a real host opens its login screen and answers once the player is in. */
    public static void SDKLogin(String request) {
        Shell.sendMessage("~TarnwickSDK", "loginCallBack", "{\"uid\":\"p-1\",\"token\":\"t0k3n\"}");
        Shell.sendMessage("App", "AndroidCallLua", "pushToken|ab|cd");
    }

    /** A request that returns its answer at once. */
    public static String getGaId(String unused) {
        return "ga-0000";
    }
}
