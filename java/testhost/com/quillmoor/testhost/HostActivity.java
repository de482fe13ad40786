package com.quillmoor.testhost;

import java.util.ArrayList;
import java.util.List;
import quillmoor.Shell;

/**
 * A host activity for the shell's tests: it records every call it receives and answers the
 * requests that have answers the way a real host does, through Shell.sendMessage from a thread
 * of its own (joined before the call returns, so the answer is queued when the call is over).
 */
public final class HostActivity {
    private static final List<String> calls = new ArrayList<>();

    private HostActivity() {}

    private static synchronized void record(String method, String argument) {
        calls.add(method + "(" + argument + ")");
    }

    /** Every call recorded since the last take, one "method(argument)" a line; clears the record. */
    public static synchronized String takeCalls(String unused) {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    private static void answerFromAnotherThread(String object, String message, String payload) {
        Thread thread = new Thread(() -> {
            try {
                Shell.sendMessage(object, message, payload);
            } catch (RuntimeException e) {
                record("refused", e.getMessage());
            }
        }, "host-answer");
        thread.start();
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    /** What the activity's onLowMemory does: tells the shell, from a thread of the system's. */
    public static void onLowMemory(String unused) {
        Thread thread = new Thread(Shell::lowMemory, "low-memory");
        thread.start();
        try {
            thread.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private static void sdkAnswer(String message, String payload) {
        answerFromAnotherThread("~TarnwickSDK", message, payload);
    }

    // Publisher SDK requests.
    public static void SDKLogin(String s) { record("SDKLogin", s); sdkAnswer("loginCallBack", "login:" + s); }
    public static void sdkPay(String s) { record("sdkPay", s); sdkAnswer("payCallBack", "paid:" + s); }
    public static void createRole(String s) { record("createRole", s); }
    public static void enterGame(String s) { record("enterGame", s); }
    public static void updateRoleInfo(String s) { record("updateRoleInfo", s); }
    public static void sdkUserCenter(String s) {
        record("sdkUserCenter", s);
        // An account switch logs the player out, reported through the application object.
        answerFromAnotherThread("App", "AndroidCallLua", "onLogout|" + s);
    }
    public static void sdkService(String s) { record("sdkService", s); }
    public static void SDKAppReview(String s) { record("SDKAppReview", s); }
    public static void SDKQuestionnaire(String s) { record("SDKQuestionnaire", s); }
    public static void SDKNetCheck(String s) { record("SDKNetCheck", s); }
    public static void SDKGetQuestionnaireBtnShowtype(String s) { record("SDKGetQuestionnaireBtnShowtype", s); }
    public static void sdkGetInviteCode(String s) { record("sdkGetInviteCode", s); sdkAnswer("GetInviteCodeCall", "CODE42"); }
    public static void sdkShareInviteCode(String s) { record("sdkShareInviteCode", s); }
    public static void sdkCheckInviteCode(String s) { record("sdkCheckInviteCode", s); }

    // Analytics and native helpers.
    public static void customEvent(String s) { record("customEvent", s); }
    public static void startLevel(String s) { record("startLevel", s); }
    public static void finishLevel(String s) { record("finishLevel", s); }
    public static void failLevel(String s) { record("failLevel", s); }
    public static void setPlayerLevel(String s) { record("setPlayerLevel", s); }
    public static void afCustomEvent(String s) { record("afCustomEvent", s); }
    public static void afCustomEvent2(String s) { record("afCustomEvent2", s); }
    public static void facebookFanPage(String s) { record("facebookFanPage", s); }
    public static void showSdkLogin(String s) { record("showSdkLogin", s); }
    public static void NativeJumpBrowser(String s) { record("NativeJumpBrowser", s); }
    public static void jumpToGooglePlay(String s) { record("jumpToGooglePlay", s); }
    public static int getIPhoneNotchScreenHeight(String s) { record("getIPhoneNotchScreenHeight", s); return 44; }
    public static String getGaId(String s) { record("getGaId", s); return "ga-7f3e"; }
    public static String getAppsflyerId(String s) { record("getAppsflyerId", s); return "af-1234"; }
    public static String GetProjectParamsStr(String s) { record("GetProjectParamsStr", s); return "host-params"; }

    // Failure paths and string fidelity.
    public static void fail(String s) { throw new IllegalStateException("host refused: " + s); }
    public static String echo(String s) { return s; }
    public static String nothing(String s) { return null; }
    public static int length(String s) { return s.length(); }
    public static void sendNull(String s) { Shell.sendMessage(null, "m", s); }
}
