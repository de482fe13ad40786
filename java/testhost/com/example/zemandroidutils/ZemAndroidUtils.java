package com.example.zemandroidutils;

/** Stands in for the host's device utilities class in the tests: records vibration requests. */
public final class ZemAndroidUtils {
    private static final StringBuilder calls = new StringBuilder();

    private ZemAndroidUtils() {}

    public static synchronized void SetVibrator(String duration) {
        calls.append("SetVibrator(").append(duration).append(")\n");
    }

    public static synchronized String takeCalls(String unused) {
        String all = calls.toString();
        calls.setLength(0);
        return all;
    }
}
