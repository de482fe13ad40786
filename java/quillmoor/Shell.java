package quillmoor;

/**
 * The host's way back into the shell. A host activity answers a request by naming a scene object,
 * a message and one string; the shell delivers it on its main thread at the start of the next
 * frame. Callable from any Java thread.
 */
public final class Shell {
    private Shell() {}

    /**
     * Queues a message for the scene object of that name.
     *
     * @throws NullPointerException when object or message is null (a null payload is the empty text)
     * @throws IllegalStateException when the shell has no scene to deliver to
     */
    public static native void sendMessage(String object, String message, String payload);

    /**
     * Tells the shell that the system runs low on memory: the scripts' low-memory callbacks run at
     * the start of the next frame. A host activity calls it from onLowMemory (and from
     * onTrimMemory at the levels it treats as low).
     *
     * @throws IllegalStateException when the shell has no scene to deliver to
     */
    public static void lowMemory() {
        sendMessage("~Application", "lowMemory", "");
    }
}
