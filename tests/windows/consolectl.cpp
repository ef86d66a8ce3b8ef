// zelconsolectl: sends a console event to the service, for the Windows end-
// to-end test (tools/windows/wine-e2e.sh). Windows only; no Qt.
//   zelconsolectl break PROGRAM [ARGUMENT...]
// Starts PROGRAM in a process group of its own on this console, waits until
// something listens on 127.0.0.1:1984, sends Ctrl+Break to the group and
// waits up to 60 s for the program to end. Its exit status is this one's;
// 124 when it did not end (it is then killed), 125 when it could not be
// started or the event could not be sent.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool serviceListens()
{
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return false;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(1984);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::closesocket(s);
    return connected;
}

// The program and its arguments as one command line, each part quoted.
std::wstring commandLine(int argc, wchar_t **argv, int first)
{
    std::wstring line;
    for (int i = first; i < argc; ++i) {
        if (!line.empty())
            line += L' ';
        line += L'"';
        line += argv[i];
        line += L'"';
    }
    return line;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 3 || std::wstring(argv[1]) != L"break") {
        std::fprintf(stderr, "usage: zelconsolectl break PROGRAM [ARGUMENT...]\n");
        return 125;
    }
    if (!::GetConsoleWindow() && !::AttachConsole(ATTACH_PARENT_PROCESS))
        ::AllocConsole();
    WSADATA wsa;
    ::WSAStartup(MAKEWORD(2, 2), &wsa);

    std::wstring line = commandLine(argc, argv, 2);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "zelconsolectl: cannot start the program (%lu)\n", ::GetLastError());
        return 125;
    }
    for (int i = 0; i < 600 && !serviceListens(); ++i) {
        if (::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            break;
    }
    if (!::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId)) {
        std::fprintf(stderr, "zelconsolectl: cannot send Ctrl+Break (%lu)\n", ::GetLastError());
        ::TerminateProcess(process.hProcess, 125);
        return 125;
    }
    if (::WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 124);
        return 124;
    }
    DWORD status = 125;
    ::GetExitCodeProcess(process.hProcess, &status);
    return int(status);
}
