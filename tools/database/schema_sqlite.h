#pragma once
// The SQLite form of the stock-keeping tables the program works on. Text
// columns that are searched carry NOCASE indexes: the dialect turns a LIKE
// with a literal prefix into a range on them.

namespace SchemaSqlite {

inline constexpr const char* Tabelle[] = {
    R"(CREATE TABLE Prodotti (
    IDProdotto      INTEGER PRIMARY KEY,
    CodInterno      TEXT,
    Descrizione     TEXT,
    Barcode         TEXT,
    PrezzoPubblico  NUMERIC,
    PrezzoAcquisto  NUMERIC,
    Giacenza        NUMERIC,
    IVA             NUMERIC DEFAULT 22,
    UM              TEXT DEFAULT 'N°'))",
    R"(CREATE TABLE ProdottiC (
    IDProdotto      INTEGER PRIMARY KEY,
    CodInterno      TEXT,
    Descrizione     TEXT,
    Barcode         TEXT,
    PrezzoPubblico  NUMERIC,
    PrezzoAcquisto  NUMERIC,
    Giacenza        NUMERIC,
    IVA             NUMERIC DEFAULT 22,
    UM              TEXT DEFAULT 'N°'))",
    R"(CREATE TABLE InventarioReale (
    IDInventarioReale   INTEGER PRIMARY KEY AUTOINCREMENT,
    DescProdotto        TEXT,
    Barcode             TEXT,
    PrezzoPubblico      NUMERIC,
    PrezzoAcquisto      NUMERIC,
    IVA                 NUMERIC,
    IDCategoria         INTEGER,
    Categoria           TEXT,
    UM                  TEXT,
    Modifica            INTEGER,
    Modificato          INTEGER,
    GiacenzaReale       NUMERIC,
    GiacenzaStatistica  NUMERIC,
    DataModifica        DATE,
    IDProdottoTarvino   INTEGER,
    IDProdottoEliminato INTEGER,
    CodInterno          TEXT))",
};

inline constexpr const char* Indici[] = {
    "CREATE INDEX IX_Prodotti_CodInterno ON Prodotti (CodInterno COLLATE NOCASE)",
    "CREATE INDEX IX_Prodotti_Barcode ON Prodotti (Barcode COLLATE NOCASE)",
    "CREATE INDEX IX_Prodotti_Descrizione ON Prodotti (Descrizione COLLATE NOCASE)",
    "CREATE INDEX IX_ProdottiC_CodInterno ON ProdottiC (CodInterno COLLATE NOCASE)",
    "CREATE INDEX IX_ProdottiC_Barcode ON ProdottiC (Barcode COLLATE NOCASE)",
    "CREATE INDEX IX_ProdottiC_Descrizione ON ProdottiC (Descrizione COLLATE NOCASE)",
    "CREATE INDEX IX_InventarioReale_Tarvino ON InventarioReale (IDProdottoTarvino)",
    "CREATE INDEX IX_InventarioReale_Eliminato ON InventarioReale (IDProdottoEliminato)",
};

/// A counted row as a save writes it; the bound values, in order: DescProdotto,
/// Barcode, PrezzoPubblico, PrezzoAcquisto, GiacenzaReale, GiacenzaStatistica,
/// DataModifica, IDProdottoTarvino, IDProdottoEliminato, CodInterno.
inline constexpr const char* InserisciContato =
    "INSERT INTO InventarioReale (DescProdotto, Barcode, PrezzoPubblico, PrezzoAcquisto, IVA,"
    " IDCategoria, Categoria, UM, Modifica, Modificato, GiacenzaReale, GiacenzaStatistica,"
    " DataModifica, IDProdottoTarvino, IDProdottoEliminato, CodInterno)"
    " VALUES (?,?,?,?,0,1000,'Generico','N°',0,0,?,?,?,?,?,?)";

}   // namespace SchemaSqlite
