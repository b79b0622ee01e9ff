#pragma once
// The columns of InventarioReale, once: the listing's statement, header and
// widths, the save's INSERT and the counted list's lookup are all made from
// this table, so that a column added or renamed here reaches every one of them.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>

namespace InventarioReale {

/// How the listing writes a value.
enum class Tipo { Testo,
                  Numero,
                  Data };

struct Colonna {
    const char* nome;           // in the table (the database ignores letter case)
    const char* intestazione;   // header of its field in the listing
    int larghezza;              // width of that field
    Tipo tipo;
    bool inserita;   // written by a save's INSERT (the key is the database's)
    bool lista;      // read by the counted list, which wants a value in it
};

/// Positions in Colonne.
enum Indice : int {
    IDInventarioReale,
    DescProdotto,
    Barcode,
    PrezzoPubblico,
    PrezzoAcquisto,
    IVA,
    IDCategoria,
    Categoria,
    UM,
    Modifica,
    Modificato,
    GiacenzaReale,
    GiacenzaStatistica,
    DataModifica,
    IDProdottoTarvino,
    IDProdottoEliminato,
    CodInterno,
    NumeroColonne
};

// In the order of Indice, which is the order of the listing's fields and of the INSERT.
// clang-format off
inline constexpr std::array<Colonna, NumeroColonne> Colonne{{
    // column               listing header         width  listing as    INSERT list
    {"IDInventarioReale",   "IdInventarioReale",    18,   Tipo::Numero, false, true},
    {"DescProdotto",        "Descprodotto",         180,  Tipo::Testo,  true,  true},
    {"Barcode",             "Barcode",              40,   Tipo::Testo,  true,  true},
    {"PrezzoPubblico",      "PrezzoPubblico",       40,   Tipo::Numero, true,  true},
    {"PrezzoAcquisto",      "PrezzoAcquisto",       40,   Tipo::Numero, true,  true},
    {"IVA",                 "IVA",                  40,   Tipo::Numero, true,  false},
    {"IDCategoria",         "IdCategoria",          40,   Tipo::Numero, true,  true},
    {"Categoria",           "Categoria",            40,   Tipo::Testo,  true,  true},
    {"UM",                  "UM",                   40,   Tipo::Testo,  true,  true},
    {"Modifica",            "modifica",             40,   Tipo::Numero, true,  false},
    {"Modificato",          "Modificato",           40,   Tipo::Numero, true,  true},
    {"GiacenzaReale",       "GiacenzaReale",        20,   Tipo::Numero, true,  true},
    {"GiacenzaStatistica",  "GiacenzaStatistica",   40,   Tipo::Numero, true,  true},
    {"DataModifica",        "DataModifica",         40,   Tipo::Data,   true,  true},
    {"IDProdottoTarvino",   "IDProdottoTarvino",    20,   Tipo::Numero, true,  true},
    {"IDProdottoEliminato", "IDProdottoEliminato",  20,   Tipo::Numero, true,  true},
    {"CodInterno",          "CodInterno",           40,   Tipo::Testo,  true,  true},
}};
// clang-format on

// a row left out of the table above would be an empty column
static_assert([] {
    for (const Colonna& c : Colonne)
        if (!c.nome || !c.intestazione || c.larghezza <= 0)
            return false;
    return true;
}());

// Indice and the table are in step: each position holds the column of its name.
constexpr bool StessoNome(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
#define CONTAMERCE_POSIZIONE(n) static_assert(StessoNome(Colonne[n].nome, #n), #n " out of place")
CONTAMERCE_POSIZIONE(IDInventarioReale);
CONTAMERCE_POSIZIONE(DescProdotto);
CONTAMERCE_POSIZIONE(Barcode);
CONTAMERCE_POSIZIONE(PrezzoPubblico);
CONTAMERCE_POSIZIONE(PrezzoAcquisto);
CONTAMERCE_POSIZIONE(IVA);
CONTAMERCE_POSIZIONE(IDCategoria);
CONTAMERCE_POSIZIONE(Categoria);
CONTAMERCE_POSIZIONE(UM);
CONTAMERCE_POSIZIONE(Modifica);
CONTAMERCE_POSIZIONE(Modificato);
CONTAMERCE_POSIZIONE(GiacenzaReale);
CONTAMERCE_POSIZIONE(GiacenzaStatistica);
CONTAMERCE_POSIZIONE(DataModifica);
CONTAMERCE_POSIZIONE(IDProdottoTarvino);
CONTAMERCE_POSIZIONE(IDProdottoEliminato);
CONTAMERCE_POSIZIONE(CodInterno);
#undef CONTAMERCE_POSIZIONE

inline QString Nome(Indice i)
{
    return QLatin1String(Colonne[size_t(i)].nome);
}

/// Every column's name, in the table's order: "IDInventarioReale, DescProdotto, ...".
QString ElencoColonne();
/// The same of the columns an INSERT writes, and one "?" for each: "?, ?, ...".
QString ElencoInserite();
QString SegnapostiInseriti();
/// The INSERT's parameters: of `valori`, one per column, those of the
/// inserted columns, in their order. A column without a value is a slip of
/// ours: Errore, and nothing is written.
QVariantList ValoriInseriti(const std::array<QVariant, NumeroColonne>& valori);

}   // namespace InventarioReale
