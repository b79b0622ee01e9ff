// The tests' relay as a program of its own, for trying the real window by
// hand: it listens on 127.0.0.1 and forwards to a TDS server on 127.0.0.1,
// taking its orders one a line on the standard input:
//
//   dopo     the next commit reaches the server, its answer is lost with the link
//   dopo-via the same, and every link refused after it, until "torna"
//   prima    the next commit never reaches the server (the link cut before it)
//   via      every link refused, as a server that is gone; "torna" ends it
//   esci
//
//   bench_staffetta PORTA_SERVER [PORTA_FILE]
//
// It prints the port it listens on (and writes it to PORTA_FILE when given).
#include "staffetta.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: bench_staffetta PORTA_SERVER [PORTA_FILE]\n");
        return 2;
    }
    Staffetta relay(std::atoi(argv[1]));
    if (relay.Porta() == 0) {
        std::fprintf(stderr, "bench_staffetta: non riesco ad ascoltare\n");
        return 1;
    }
    std::printf("%d\n", relay.Porta());
    std::fflush(stdout);
    if (argc > 2) {
        if (FILE* f = std::fopen(argv[2], "w")) {
            std::fprintf(f, "%d\n", relay.Porta());
            std::fclose(f);
        }
    }
    std::string ordine;
    while (std::getline(std::cin, ordine)) {
        if (ordine == "dopo")
            relay.TagliaAlProssimoCommit(Staffetta::Taglio::DopoIlCommit);
        else if (ordine == "dopo-via")
            relay.TagliaAlProssimoCommit(Staffetta::Taglio::DopoIlCommit, true);
        else if (ordine == "prima")
            relay.TagliaAlProssimoCommit(Staffetta::Taglio::PrimaDelCommit);
        else if (ordine == "via")
            relay.Interrompi();
        else if (ordine == "torna")
            relay.Riprendi();
        else if (ordine == "esci")
            break;
        else if (!ordine.empty())
            std::fprintf(stderr, "bench_staffetta: ordine sconosciuto: %s\n", ordine.c_str());
        std::fprintf(stderr, "bench_staffetta: tagli finora %d\n", relay.Tagli());
    }
    return 0;
}
