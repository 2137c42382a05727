package rz.utils;

// A bridge class from a build whose activity lacks the methods: only a query of the wrong shape.
public class RZUtilsBare {
    static void cpp_action_retstring(int action, String text) {}
}
