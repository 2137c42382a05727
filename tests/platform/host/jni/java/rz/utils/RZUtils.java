package rz.utils;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

// Stands in for the activity's bridge class in the native tests: remembers what the game sends,
// answers queries from a table, and can answer requests through the native entry points, from the
// calling thread or from a thread of its own, the way the activity's UI thread would.
public class RZUtils {
    public static native void cppcallback(int code, String text, int action);

    public static native String javaActionRetString(int action);

    private static final List<String> calls = new ArrayList<>();
    private static final Map<Integer, String> answers = new HashMap<>();
    private static final Map<Integer, Object[]> replies = new HashMap<>();
    private static int throwingAction = Integer.MIN_VALUE;

    public static synchronized void reset() {
        calls.clear();
        answers.clear();
        replies.clear();
        throwingAction = Integer.MIN_VALUE;
    }

    // Each call as "kind|action|value|code points|text"; the code point count is what Java saw.
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static synchronized void setAnswer(int action, String answer) {
        answers.put(action, answer);
    }

    // When a request of `action` arrives, answer it at once through cppcallback.
    public static synchronized void replyTo(int action, int code, String text) {
        replies.put(action, new Object[] {code, text});
    }

    public static synchronized void throwOn(int action) {
        throwingAction = action;
    }

    public static void send(int code, String text, int action) {
        cppcallback(code, text, action);
    }

    public static void sendFromThread(final int code, final String text, final int action) throws InterruptedException {
        Thread t = new Thread(() -> cppcallback(code, text, action));
        t.start();
        t.join();
    }

    public static String ask(int action) {
        return javaActionRetString(action);
    }

    private static void record(String kind, int action, int value, String text) {
        Object[] reply;
        synchronized (RZUtils.class) {
            if (action == throwingAction) throw new IllegalStateException("stand-in refuses action " + action);
            int points = text == null ? -1 : text.codePointCount(0, text.length());
            calls.add(kind + "|" + action + "|" + value + "|" + points + "|" + text);
            reply = replies.get(action);
        }
        if (reply != null) cppcallback((Integer) reply[0], (String) reply[1], action);
    }

    static void cpp_actionvoid(int action, String text) {
        record("void", action, 0, text);
    }

    static void cpp_actionvoid_callback(int action, int value, String text) {
        record("callback", action, value, text);
    }

    static String cpp_action_retstring(int action, String text) {
        record("query", action, 0, text);
        synchronized (RZUtils.class) {
            return answers.containsKey(action) ? answers.get(action) : "";
        }
    }
}
