// Leaves a macro defined for the sources after it.
#define TRACE_LEVEL 2

int TraceLevel() { return TRACE_LEVEL; }
