#pragma once
// TCP sockets on loopback, the same calls on Linux and on Windows (Winsock),
// for the relays of the benchmarks and the tests. A socket is an int on both:
// Winsock's handles are small numbers.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>

namespace Prese {

#ifdef _WIN32
using Nativa = SOCKET;
inline bool Pronte()
{
    static const bool pronte = [] {
        WSADATA d;
        return WSAStartup(MAKEWORD(2, 2), &d) == 0;
    }();
    return pronte;
}
inline int Nuova()
{
    if (!Pronte())
        return -1;
    const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    return s == INVALID_SOCKET ? -1 : int(s);
}
inline int Accetta(int ascolto)
{
    const SOCKET s = ::accept(SOCKET(ascolto), nullptr, nullptr);
    return s == INVALID_SOCKET ? -1 : int(s);
}
inline void Chiudi(int s) { ::closesocket(SOCKET(s)); }
inline void Spegni(int s) { ::shutdown(SOCKET(s), SD_BOTH); }
inline long Ricevi(int s, void* dati, size_t n) { return ::recv(SOCKET(s), static_cast<char*>(dati), int(n), 0); }
inline long Invia(int s, const void* dati, size_t n)
{
    return ::send(SOCKET(s), static_cast<const char*>(dati), int(n), 0);
}
/// Waits up to `ms` for something to read on a or b (for nothing when not
/// `leggi`: a pause that a hang-up still ends); `pronte` gets which.
inline int Attendi(int a, int b, int ms, bool pronte[2], bool leggi = true)
{
    const short eventi = leggi ? POLLRDNORM : 0;
    WSAPOLLFD fd[2] = {{SOCKET(a), eventi, 0}, {SOCKET(b), eventi, 0}};
    const int r = ::WSAPoll(fd, 2, ms);
    for (int i = 0; i < 2; ++i)
        pronte[i] = fd[i].revents & (POLLRDNORM | POLLHUP | POLLERR);
    return r;
}
#else
using Nativa = int;
inline int Nuova() { return ::socket(AF_INET, SOCK_STREAM, 0); }
inline int Accetta(int ascolto) { return ::accept(ascolto, nullptr, nullptr); }
inline void Chiudi(int s) { ::close(s); }
inline void Spegni(int s) { ::shutdown(s, SHUT_RDWR); }
inline long Ricevi(int s, void* dati, size_t n) { return long(::recv(s, dati, n, 0)); }
inline long Invia(int s, const void* dati, size_t n) { return long(::send(s, dati, n, MSG_NOSIGNAL)); }
inline int Attendi(int a, int b, int ms, bool pronte[2], bool leggi = true)
{
    const short eventi = leggi ? POLLIN : 0;
    pollfd fd[2] = {{a, eventi, 0}, {b, eventi, 0}};
    const int r = ::poll(fd, 2, ms);
    for (int i = 0; i < 2; ++i)
        pronte[i] = fd[i].revents & (POLLIN | POLLHUP | POLLERR);
    return r;
}
#endif

/// 127.0.0.1:porta.
inline sockaddr_in Locale(int porta)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(porta));
    return a;
}
/// Listens on 127.0.0.1 on a free port: the port, or 0.
inline int Ascolta(int s, int coda)
{
    sockaddr_in a = Locale(0);
    if (s < 0 || ::bind(Nativa(s), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::listen(Nativa(s), coda) != 0)
        return 0;
    socklen_t l = sizeof a;
    ::getsockname(Nativa(s), reinterpret_cast<sockaddr*>(&a), &l);
    return ntohs(a.sin_port);
}
inline bool Collega(int s, int porta)
{
    const sockaddr_in a = Locale(porta);
    return ::connect(Nativa(s), reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}
inline void SenzaRitardo(int s)
{
    const int uno = 1;
    ::setsockopt(Nativa(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&uno),
                 sizeof uno);
}

}   // namespace Prese
