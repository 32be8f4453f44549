package com.corvane.sdkstub;

import com.corvane.bridge.EngineMessenger;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * The behaviour behind the stand-in wrapper classes. Every wrapper method
 * records its call as one line, {@code method("text",I:2,D:1.25)}, and a
 * method that carries an identifier answers it through the engine's
 * messenger: by default at once, on the calling thread, with "OnApiOk" and a
 * plain value (a user for the login methods, "{}" otherwise). The static
 * methods below script other answers; native tests call them through the
 * bridge.
 */
public final class WireStub {
    public static final String RECEIVER = "DravSDK";
    static final String USER = "{\"userId\":\"stub-user\",\"displayName\":\"Stub Player\",\"loginChannel\":5,"
            + "\"sessionId\":\"stub-session\",\"oauthen\":\"stub-token\",\"email\":\"stub@example.com\"}";

    private static final class Script {
        String envelopeMethod = "OnApiOk";
        String value = "{}";
        int answers = 1;
        boolean fromNewThread;
        String failure;
    }

    private static final List<String> calls = new ArrayList<>();
    private static volatile boolean quiet;
    private static final Call SILENT = new Call("", new Script());
    private static final Map<String, Script> scripts = new HashMap<>();
    private static final Map<String, String> results = new HashMap<>();

    private WireStub() {}

    /** One recorded call, which may go on to answer. */
    public static final class Call {
        private final String method;
        private final Script script;

        Call(String method, Script script) {
            this.method = method;
            this.script = script;
        }

        public void done() {
            if (script.failure != null) throw new IllegalStateException(script.failure);
        }

        /** Answers the identifier as scripted; all answers but the last carry the "dnr-" marker. */
        public void answer(String identifier) {
            done();
            if (this == SILENT) return;
            final Script s = script;
            Runnable send = () -> {
                for (int i = 1; i <= s.answers; ++i) {
                    String id = i < s.answers ? "dnr-" + identifier : identifier;
                    EngineMessenger.post(RECEIVER, s.envelopeMethod,
                            "{\"identifier\":" + quote(id) + ",\"value\":" + quote(s.value) + "}");
                }
            };
            if (s.fromNewThread) {
                Thread t = new Thread(send, "stub-answer-" + method);
                t.start();
            } else {
                send.run();
            }
        }

        public String result() {
            done();
            if (this == SILENT) return "stub";
            synchronized (WireStub.class) {
                String r = results.get(method);
                return r != null ? r : "stub-" + method;
            }
        }
    }

    public static Call call(String method, Object... args) {
        if (quiet) return SILENT;
        synchronized (WireStub.class) {
            return record(method, args);
        }
    }

    private static Call record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(',');
            line.append(render(args[i]));
        }
        calls.add(line.append(')').toString());
        Script s = scripts.get(method);
        if (s == null) {
            s = new Script();
            if (method.endsWith("Login") || method.equals("getCurrentUser")) s.value = USER;
        }
        return new Call(method, s);
    }

    static String render(Object arg) {
        if (arg == null) return "null";
        if (arg instanceof Integer) return "I:" + arg;
        if (arg instanceof Double) return "D:" + arg;
        if (arg instanceof String[]) {
            StringBuilder b = new StringBuilder("[");
            String[] items = (String[]) arg;
            for (int i = 0; i < items.length; ++i) b.append(i > 0 ? "," : "").append(render(items[i]));
            return b.append(']').toString();
        }
        return "\"" + arg + "\"";
    }

    static String quote(String text) {
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < text.length(); ++i) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\') b.append('\\').append(c);
            else if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
            else b.append(c);
        }
        return b.append('"').toString();
    }

    // Control.

    public static synchronized String lastCall() {
        return calls.isEmpty() ? "" : calls.get(calls.size() - 1);
    }

    public static synchronized String[] calls() {
        return calls.toArray(new String[0]);
    }

    public static synchronized void reset() {
        calls.clear();
        scripts.clear();
        results.clear();
    }

    /** Later calls of the method answer so: {@code answers} envelopes, from a new thread if asked. */
    public static synchronized void answerWith(String method, String envelopeMethod, String value, int answers,
            boolean fromNewThread) {
        Script s = new Script();
        s.envelopeMethod = envelopeMethod;
        s.value = value;
        s.answers = answers;
        s.fromNewThread = fromNewThread;
        scripts.put(method, s);
    }

    /** Later calls of the method throw IllegalStateException with the text. */
    public static synchronized void throwFrom(String method, String text) {
        Script s = new Script();
        s.failure = text;
        scripts.put(method, s);
    }

    /** Quiet calls record nothing and answer nothing (for benchmarks: the Java side costs next to nothing). */
    public static void quiet(boolean on) {
        quiet = on;
    }

    /** What a getter returns. */
    public static synchronized void resultOf(String method, String text) {
        results.put(method, text);
    }
}
