// A scripted sparrow.exe for the client's tests, started by OutprocessExecute
// from the test program's folder. What it does comes from the environment
// variable ORV_SPARROW_SCRIPT, which it inherits:
//   "silent"     never serves its command pipe (waits ten minutes);
//   "fail3"      takes commands 1 and 4 as sparrow does, answers command 3 with E_FAIL;
//   "hang3"      takes commands 1 and 4, then never answers command 3 (waits ten minutes);
//   "die3"       takes commands 1 and 4, then dies at command 3 as a killed sparrow;
//   "full"       also answers command 5: the lines it received as a raw
//                result in bands of 100 lines, and one barcode of 600 characters;
//   "badheader"  answers command 5 with a result header of width 0;
//   "foreign"    leaves its pipe name to another process: a copy of itself
//                the test started before with the script "squat", which waits
//                for this process's id in "sparrow_pid.txt", then serves the
//                pipe of that id and reads until the client goes.
// It appends what it sees to "sparrow_record.txt" beside itself and its
// process id to "sparrow_pid.txt".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "OutprocessPipe.h"
#include "PipeProtocol.h"

using namespace orv;
using namespace orv::toolpipe;

namespace {

std::string Beside(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (char* slash = strrchr(path, '\\')) slash[1] = 0;
    return std::string(path) + name;
}

void Note(const std::string& line) {
    if (FILE* f = fopen(Beside("sparrow_record.txt").c_str(), "ab")) {
        fprintf(f, "%s\n", line.c_str());
        fclose(f);
    }
}

void Quiet(const char*, ...) {}

DWORD WINAPI EndLater(LPVOID) {
    Sleep(15000);
    ExitProcess(0);
}

// The client's result, or the read's failure.
int32_t Result(CPipeStream& pipe) {
    int32_t r = 0;
    if (int32_t failed = ReadInt(pipe, &r); failed != 0) return failed;
    return r;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char script[32] = {};
    GetEnvironmentVariableA("ORV_SPARROW_SCRIPT", script, sizeof script);
    const std::string mode = script;
    if (mode == "squat") {
        // It serves the client's tries for a while, whatever came before. It is
        // up before the sparrow starts, so its pipe is there for the first try
        // even when starting a process takes seconds.
        DWORD sparrow = 0;
        for (int wait = 0; wait < 6000 && sparrow == 0; ++wait) {
            if (FILE* f = fopen(Beside("sparrow_pid.txt").c_str(), "rb")) {
                unsigned long id = 0;
                if (fscanf(f, "%lu", &id) == 1) sparrow = DWORD(id);
                fclose(f);
            }
            if (sparrow == 0) Sleep(10);
        }
        if (sparrow == 0) return 1;
        CreateThread(nullptr, 0, EndLater, nullptr, 0, nullptr);
        CPipeStream squatted(Quiet);
        if (squatted.create(sparrow, false) != 0) return 1;
        for (int client = 0; client < 5 && squatted.connect() == 0; ++client) {
            uint8_t sink[16];
            while (squatted.read(sink, sizeof sink) == 0) {
            }
            squatted.disconnect();
        }
        return 0;
    }
    if (FILE* f = fopen(Beside("sparrow_pid.txt").c_str(), "wb")) {
        fprintf(f, "%lu", GetCurrentProcessId());
        fclose(f);
    }
    if (mode == "foreign") {
        Sleep(600000);
        return 0;
    }
    if (mode == "silent") {
        Sleep(600000);
        return 0;
    }
    CPipeStream pipe(Quiet);
    if (pipe.create(GetCurrentProcessId(), false) != 0 || pipe.connect() != 0) return 1;
    CPipeStream callback(Quiet);
    std::vector<uint8_t> lines;
    PipeImageHeader received = {};
    for (;;) {
        PipeCommand c;
        if (pipe.read(&c, sizeof c) != 0) break;
        Note("command " + std::to_string(c.code));
        int32_t answer = 0;
        if (c.code == kCommandInit) {
            int32_t client = 0;
            ReadInt(pipe, &client);
            answer = callback.open(DWORD(client));
            const PipeRequest unit = MakeRequest(kRequestUnit);
            callback.write(&unit, sizeof unit);
            int32_t value = 0;
            ReadInt(callback, &value);
            Note("unit " + std::to_string(value) + " result " + std::to_string(Result(callback)));
        } else if (c.code == kCommandFromClient) {
            const PipeRequest source = MakeRequest(kRequestSourceImage);
            callback.write(&source, sizeof source);
            answer = ReadHeader(callback, &received, HeaderUse::Lines);
            if (answer == 0) {
                lines.resize(HeaderLineBytes(received));
                answer = ReadBytes(callback, lines.data(), lines.size());
                Note("source length " + std::to_string(received.length) + " sync " + std::to_string(received.sync) +
                     " bytes " + std::to_string(lines.size()));
                if (answer == 0) answer = Result(callback);
            }
        } else if (c.code == kCommandExecute) {
            if (mode == "hang3") Sleep(600000);
            if (mode == "die3") TerminateProcess(GetCurrentProcess(), 1);
            answer = mode == "fail3" ? kResultFail : 0;
        } else if (c.code == kCommandToClient) {
            const PipeRequest result = MakeRequest(kRequestResultImage);
            callback.write(&result, sizeof result);
            GatherWriter out(callback);
            PipeImageHeader h = received;
            if (mode == "badheader") h.width = 0;
            out.put(&h, sizeof h);
            const int32_t bands = (h.length + 99) / 100;
            out.put_int(bands);
            for (int32_t b = 0; b < bands; ++b) {
                const int32_t n = std::min(100, h.length - b * 100);
                out.put_int(n);
                out.put(lines.data() + size_t(b) * 100 * h.sync, size_t(n) * h.sync);
            }
            out.flush();
            answer = Result(callback);
            Note("result answered " + std::to_string(answer));
            if (answer == 0) {
                const PipeRequest codes = MakeRequest(kRequestBarcodes);
                callback.write(&codes, sizeof codes);
                Barcode b;
                b.type = 12, b.xpos = 40, b.ypos = 80, b.width = 400, b.height = 120, b.orientation = 1;
                b.text = std::string(600, 'z');
                const PipeBarcodeRecord record = MakeBarcodeRecord(b);
                WriteInt(callback, 1);
                callback.write(&record, sizeof record);
                answer = Result(callback);
            }
        } else if (c.code == kCommandUninit) {
            callback.close();
            WriteInt(pipe, 0);
            break;
        }
        WriteInt(pipe, answer);
    }
    return 0;
}
