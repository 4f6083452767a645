/* Replays a list of profile-file operations through the Windows profile
 * services and prints every call with what it returned, as rows of a C++
 * table. Built with mingw-w64 and run under wine by record-profile-reads.sh.
 *
 * usage: profile-reads.exe CASES FIXTURES WORKDIR
 *
 * CASES holds one operation a line, fields split by '|', where "\xHH", "\\"
 * and "\|" stand for a byte, a backslash and a bar:
 *   F|name|path           work on a fresh copy of FIXTURES/path (name labels the rows)
 *   S|section|key|default|buffer   GetPrivateProfileStringA
 *   I|section|key|default          GetPrivateProfileIntA
 *   N|buffer                       GetPrivateProfileSectionNamesA
 *   W|section|key|value            WritePrivateProfileStringA
 *   K                              S|section|key|(default)|1024 for every key of every section
 * Lines starting with '#' and empty lines are skipped. */

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kFields = 6, kField = 70000 };

static char g_fields[kFields][kField];
static int g_lengths[kFields];
static char g_work[MAX_PATH];
static char g_fixtures[MAX_PATH];
static char g_workDir[MAX_PATH];
static int g_files;
static char g_name[256];

static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Splits the line into g_fields; returns the number of fields. */
static int Split(const char* line, int length) {
    int field = 0, out = 0;
    for (int i = 0; i < length && field < kFields; ++i) {
        char c = line[i];
        if (c == '|') {
            g_fields[field][out] = '\0';
            g_lengths[field++] = out;
            out = 0;
            continue;
        }
        if (c == '\\' && i + 1 < length) {
            const char e = line[++i];
            if (e == 'x' && i + 2 < length && Hex(line[i + 1]) >= 0 && Hex(line[i + 2]) >= 0) {
                c = (char)(Hex(line[i + 1]) * 16 + Hex(line[i + 2]));
                i += 2;
            } else {
                c = e;
            }
        }
        if (out < kField - 1) g_fields[field][out++] = c;
    }
    if (field < kFields) {
        g_fields[field][out] = '\0';
        g_lengths[field++] = out;
    }
    return field;
}

/* Prints bytes as a C++ string literal; "\x" escapes are closed by "" so that
 * a following hex digit is not taken into them. */
static void Literal(const char* s, int n) {
    putchar('"');
    for (int i = 0; i < n; ++i) {
        const unsigned char c = (unsigned char)s[i];
        if (c == '"' || c == '\\')
            printf("\\%c", c);
        else if (c >= 0x20 && c < 0x7f)
            putchar(c);
        else
            printf("\\x%02X\"\"", c);
    }
    putchar('"');
}

static void Row(char op, const char* section, const char* key, const char* arg, int argLength,
                long number, const char* result, int resultLength) {
    printf("    {");
    Literal(g_name, (int)strlen(g_name));
    printf(", '%c', ", op);
    Literal(section, (int)strlen(section));
    printf(", ");
    Literal(key, (int)strlen(key));
    printf(", ");
    Literal(arg, argLength);
    printf(", %ld, ", number);
    Literal(result, resultLength);
    printf("},\n");
}

static char g_buffer[1 << 17];

static void ReadString(const char* section, const char* key, const char* fallback,
                       DWORD size) {
    memset(g_buffer, 0, sizeof g_buffer);
    const DWORD n = GetPrivateProfileStringA(section, key, fallback, g_buffer, size, g_work);
    Row('S', section, key, fallback, (int)strlen(fallback), (long)size, g_buffer, (int)n);
}

/* The names of a zero-separated list ended by a second zero, as "a|b|c". */
static int Joined(const char* list, DWORD n, char* out) {
    int length = 0;
    for (DWORD i = 0; i < n; ++i) out[length++] = list[i] == '\0' ? '|' : list[i];
    if (length > 0 && out[length - 1] == '|') --length;
    out[length] = '\0';
    return length;
}

static char g_joined[1 << 17];
static char g_keys[1 << 17];

static void EveryKey(void) {
    static char sections[1 << 16];
    const DWORD n = GetPrivateProfileSectionNamesA(sections, sizeof sections, g_work);
    for (const char* s = sections; s < sections + n; s += strlen(s) + 1) {
        const DWORD k = GetPrivateProfileStringA(s, NULL, "", g_keys, sizeof g_keys, g_work);
        /* A key without a name lists as an empty name: step over it. */
        for (const char* key = g_keys; key < g_keys + k; key += strlen(key) + 1)
            if (*key) ReadString(s, key, "(default)", 1024);
    }
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: profile-reads CASES FIXTURES WORKDIR\n");
        return 2;
    }
    snprintf(g_fixtures, sizeof g_fixtures, "%s", argv[2]);
    if (GetFullPathNameA(argv[3], sizeof g_workDir, g_workDir, NULL) == 0) return 2;
    FILE* cases = fopen(argv[1], "rb");
    if (cases == NULL) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    static char line[kField * 2];
    while (fgets(line, sizeof line, cases)) {
        int length = (int)strlen(line);
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
        if (length == 0 || line[0] == '#') continue;
        const int fields = Split(line, length);
        const char op = g_fields[0][0];
        if (op == 'F' && fields == 3) {
            /* Each file its own name, so that no cached profile of an earlier one is read. */
            if (g_files > 0) WritePrivateProfileStringA(NULL, NULL, NULL, g_work);
            snprintf(g_work, sizeof g_work, "%s\\work%03d.ini", g_workDir, ++g_files);
            snprintf(g_name, sizeof g_name, "%s", g_fields[1]);
            char source[MAX_PATH];
            snprintf(source, sizeof source, "%s/%s", g_fixtures, g_fields[2]);
            if (!CopyFileA(source, g_work, FALSE)) {
                fprintf(stderr, "cannot copy %s\n", source);
                return 1;
            }
            Row('F', "", "", g_fields[2], g_lengths[2], 0, "", 0);
        } else if (op == 'S' && fields == 5) {
            ReadString(g_fields[1], g_fields[2], g_fields[3], (DWORD)atol(g_fields[4]));
        } else if (op == 'I' && fields == 4) {
            const UINT n = GetPrivateProfileIntA(g_fields[1], g_fields[2], atoi(g_fields[3]), g_work);
            char text[32];
            const int length = snprintf(text, sizeof text, "%d", (int)n);
            Row('I', g_fields[1], g_fields[2], g_fields[3], g_lengths[3], atol(g_fields[3]), text,
                length);
        } else if (op == 'N' && fields == 2) {
            memset(g_buffer, 0, sizeof g_buffer);
            const DWORD size = (DWORD)atol(g_fields[1]);
            const DWORD n = GetPrivateProfileSectionNamesA(g_buffer, size, g_work);
            Row('N', "", "", "", 0, (long)size, g_joined, Joined(g_buffer, n, g_joined));
        } else if (op == 'W' && fields == 4) {
            const BOOL ok = WritePrivateProfileStringA(g_fields[1], g_fields[2], g_fields[3], g_work);
            WritePrivateProfileStringA(NULL, NULL, NULL, g_work);
            Row('W', g_fields[1], g_fields[2], g_fields[3], g_lengths[3], 0, ok ? "1" : "0", 1);
        } else if (op == 'K' && fields == 1) {
            EveryKey();
        } else {
            fprintf(stderr, "bad case line: %.*s\n", length, line);
            return 1;
        }
    }
    if (g_files > 0) WritePrivateProfileStringA(NULL, NULL, NULL, g_work);
    return 0;
}
