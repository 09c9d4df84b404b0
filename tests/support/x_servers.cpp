#include "support/x_servers.h"

#include "support/exec_args.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Binds a listening socket at the abstract address X clients use for
// display `n`; -1 when that display is taken.
int listen_on_display(int n)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return -1;  // a server with a socket file
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // Abstract names start with a zero byte and are not terminated.
    memcpy(addr.sun_path + 1, path.data(), path.size());
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), size) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool test_start_silent_x_server(TestSilentXServer *server)
{
    // High numbers, away from the ones xvfb-run -a hands out.
    for (int n = 700 + getpid() % 200; n < 1000; n++) {
        int fd = listen_on_display(n);
        if (fd >= 0) {
            server->fd = fd;
            server->number = n;
            return true;
        }
    }
    return false;
}

std::string test_x_display_name(const TestSilentXServer &server)
{
    return ":" + std::to_string(server.number);
}

bool test_silent_x_server_was_contacted(TestSilentXServer *server)
{
    int client;
    while (server->fd >= 0 && (client = accept(server->fd, nullptr, nullptr)) >= 0) {
        close(client);
        server->contacted = true;
    }
    return server->contacted;
}

void test_stop_silent_x_server(TestSilentXServer *server)
{
    if (server->fd >= 0)
        close(server->fd);
    server->fd = -1;
}

int test_free_x_display_number(int from)
{
    for (int n = from; n < 1000; n++) {
        // A lock file, a socket file or the abstract socket: in use. Servers
        // are seen running without a lock file, so all three are looked at.
        struct stat st;
        if (stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0)
            continue;
        int fd = listen_on_display(n);
        if (fd >= 0) {
            close(fd);
            return n;
        }
    }
    return -1;
}

std::string test_unused_x_display(void)
{
    for (int n = 500 + getpid() % 200; n < 1000; n++) {
        int fd = listen_on_display(n);
        if (fd >= 0) {
            close(fd);  // nobody listens there now
            return ":" + std::to_string(n);
        }
    }
    return std::string();
}

TestXvfb test_start_xvfb(const std::vector<std::string> &extra_args)
{
    TestXvfb server;
    std::string exe;
    const char *search = getenv("PATH");
    std::string dirs = search ? search : "/usr/bin";
    for (size_t start = 0; exe.empty() && start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0)
            exe = candidate;
        start = end + 1;
    }
    int fds[2];
    if (exe.empty() || pipe(fds) != 0)
        return server;
    // Xvfb picks a free display and writes its number to -displayfd once it
    // accepts connections.
    std::vector<std::string> arg_strings{exe, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         "1920x1080x24", "-nolisten", "tcp", "-noreset"};
    arg_strings.insert(arg_strings.end(), extra_args.begin(), extra_args.end());
    std::vector<char *> argv = test_c_strings(arg_strings);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return server;
    }
    server.pid = pid;
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
        server.display = ":" + number;
    return server;
}

void test_stop_xvfb(TestXvfb *server)
{
    if (server->pid > 0) {
        kill(server->pid, SIGTERM);
        waitpid(server->pid, nullptr, 0);
    }
    server->pid = -1;
    server->display.clear();
}
