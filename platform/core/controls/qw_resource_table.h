// Resource data compiled from a .rc file by tools/rc and linked into the program.
#pragma once

// Types and names are either integer ids (string null) or upper-case strings.
struct QwResourceEntry {
    const char* typeName;
    unsigned typeId;
    const char* name;
    unsigned nameId;
    const unsigned char* data;  // followed by one NUL byte not counted in size
    unsigned size;
};

struct QwResourceModule {
    const QwResourceEntry* entries;
    unsigned count;
    QwResourceModule* next;
};

// Called by the generated code before main; modules are searched newest first.
void qw_register_resources(QwResourceModule* module);
