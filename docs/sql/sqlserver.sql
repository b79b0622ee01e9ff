-- Contamerce: tables on Microsoft SQL Server.
--
-- The program never creates or changes a table: an administrator runs this
-- script once, with sqlcmd or Management Studio, on the stock-keeping database.
--
--   Section 1 creates InventarioReale, the table of the count, in a shop's database.
--   Section 2 creates Prodotti and ProdottiC for a TEST server only; in a shop they
--          belong to the stock-keeping software and already exist (the script then
--          leaves them alone).
--   Section 3 adds the indexes the searches need where Prodotti and ProdottiC
--          have none on those columns (a shop's database included).
--
-- Names are written in varying letter case by the program: the database must use
-- a case-insensitive collation (the default Latin1_General_CI_AS is one). For a
-- test server:
--   CREATE DATABASE Negozio COLLATE Latin1_General_CI_AS;
--   GO
--   USE Negozio;
--   GO

SET NOCOUNT ON;
GO

-- ---------------------------------------------------------------------------
-- Section 1: the counted rows
-- ---------------------------------------------------------------------------
IF OBJECT_ID(N'dbo.InventarioReale', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.InventarioReale (
        IDInventarioReale   int IDENTITY(1,1) NOT NULL
                            CONSTRAINT PK_InventarioReale PRIMARY KEY CLUSTERED,
        DescProdotto        nvarchar(255) NULL,
        Barcode             nvarchar(50)  NULL,
        PrezzoPubblico      decimal(19,4) NULL,
        PrezzoAcquisto      decimal(19,4) NULL,
        IVA                 decimal(5,2)  NULL,
        IDCategoria         int           NULL,
        Categoria           nvarchar(50)  NULL,
        UM                  nvarchar(10)  NULL,
        Modifica            smallint      NULL CONSTRAINT DF_InventarioReale_Modifica DEFAULT (0),
        Modificato          smallint      NULL CONSTRAINT DF_InventarioReale_Modificato DEFAULT (0),
        GiacenzaReale       decimal(18,3) NULL,
        GiacenzaStatistica  decimal(18,3) NULL,
        DataModifica        date          NULL,
        IDProdottoTarvino   int           NOT NULL CONSTRAINT DF_InventarioReale_Tarvino DEFAULT (0),
        IDProdottoEliminato int           NOT NULL CONSTRAINT DF_InventarioReale_Eliminato DEFAULT (0),
        CodInterno          nvarchar(50)  NULL
    );
    -- The lookup before each save finds the product's row by one of these.
    CREATE INDEX IX_InventarioReale_Tarvino ON dbo.InventarioReale (IDProdottoTarvino);
    CREATE INDEX IX_InventarioReale_Eliminato ON dbo.InventarioReale (IDProdottoEliminato);
END
GO

-- ---------------------------------------------------------------------------
-- Section 2: the product tables, for a test server only
-- ---------------------------------------------------------------------------
IF OBJECT_ID(N'dbo.Prodotti', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.Prodotti (
        IDProdotto      int           NOT NULL CONSTRAINT PK_Prodotti PRIMARY KEY CLUSTERED,
        CodInterno      nvarchar(50)  NULL,
        Descrizione     nvarchar(255) NULL,
        Barcode         nvarchar(50)  NULL,
        PrezzoPubblico  decimal(19,4) NULL,
        PrezzoAcquisto  decimal(19,4) NULL,
        Giacenza        decimal(18,3) NULL,
        IVA             decimal(5,2)  NULL CONSTRAINT DF_Prodotti_IVA DEFAULT (22),
        UM              nvarchar(10)  NULL CONSTRAINT DF_Prodotti_UM DEFAULT (N'N°')
    );
END
GO

IF OBJECT_ID(N'dbo.ProdottiC', N'U') IS NULL
BEGIN
    CREATE TABLE dbo.ProdottiC (
        IDProdotto      int           NOT NULL CONSTRAINT PK_ProdottiC PRIMARY KEY CLUSTERED,
        CodInterno      nvarchar(50)  NULL,
        Descrizione     nvarchar(255) NULL,
        Barcode         nvarchar(50)  NULL,
        PrezzoPubblico  decimal(19,4) NULL,
        PrezzoAcquisto  decimal(19,4) NULL,
        Giacenza        decimal(18,3) NULL,
        IVA             decimal(5,2)  NULL CONSTRAINT DF_ProdottiC_IVA DEFAULT (22),
        UM              nvarchar(10)  NULL CONSTRAINT DF_ProdottiC_UM DEFAULT (N'N°')
    );
END
GO

-- ---------------------------------------------------------------------------
-- Section 3: the indexes of the searches, in a shop's database too
-- ---------------------------------------------------------------------------
-- The code search looks CodInterno up by prefix and exactly, the barcode
-- exactly, the description by prefix: each column wants an index that starts
-- with it. One is made only where the table has none starting with that column
-- (whatever its name), so the stock-keeping software's own indexes are kept.
-- Creating an index on a large table takes a while and locks it: run this
-- section when nobody is working.
IF NOT EXISTS (SELECT 1 FROM sys.index_columns ic
               JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
               WHERE ic.object_id = OBJECT_ID(N'dbo.Prodotti') AND ic.key_ordinal = 1 AND c.name = N'CodInterno')
    CREATE INDEX IX_Prodotti_CodInterno ON dbo.Prodotti (CodInterno);
GO
IF NOT EXISTS (SELECT 1 FROM sys.index_columns ic
               JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
               WHERE ic.object_id = OBJECT_ID(N'dbo.Prodotti') AND ic.key_ordinal = 1 AND c.name = N'Barcode')
    CREATE INDEX IX_Prodotti_Barcode ON dbo.Prodotti (Barcode);
GO
IF NOT EXISTS (SELECT 1 FROM sys.index_columns ic
               JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
               WHERE ic.object_id = OBJECT_ID(N'dbo.Prodotti') AND ic.key_ordinal = 1 AND c.name = N'Descrizione')
    CREATE INDEX IX_Prodotti_Descrizione ON dbo.Prodotti (Descrizione);
GO
IF NOT EXISTS (SELECT 1 FROM sys.index_columns ic
               JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
               WHERE ic.object_id = OBJECT_ID(N'dbo.ProdottiC') AND ic.key_ordinal = 1 AND c.name = N'CodInterno')
    CREATE INDEX IX_ProdottiC_CodInterno ON dbo.ProdottiC (CodInterno);
GO
IF NOT EXISTS (SELECT 1 FROM sys.index_columns ic
               JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
               WHERE ic.object_id = OBJECT_ID(N'dbo.ProdottiC') AND ic.key_ordinal = 1 AND c.name = N'Barcode')
    CREATE INDEX IX_ProdottiC_Barcode ON dbo.ProdottiC (Barcode);
GO
IF NOT EXISTS (SELECT 1 FROM sys.index_columns ic
               JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id
               WHERE ic.object_id = OBJECT_ID(N'dbo.ProdottiC') AND ic.key_ordinal = 1 AND c.name = N'Descrizione')
    CREATE INDEX IX_ProdottiC_Descrizione ON dbo.ProdottiC (Descrizione);
GO

-- A few products to try the program with (test server only; skipped when the
-- table holds rows already).
IF NOT EXISTS (SELECT 1 FROM dbo.Prodotti)
    INSERT INTO dbo.Prodotti (IDProdotto, CodInterno, Descrizione, Barcode, PrezzoPubblico, PrezzoAcquisto, Giacenza)
    VALUES (1, N'CAF0000001', N'Caffè d''orzo solubile 200 g', N'8001234567897', 3.20, 1.90, 24),
           (2, N'FOR0000002', N'Parmigiano Reggiano 24 mesi al kg', N'8009876543217', 21.90, 14.50, 7.35),
           (3, N'LIB0000003', N'Libro: Città di carta', NULL, NULL, NULL, 2);
GO
IF NOT EXISTS (SELECT 1 FROM dbo.ProdottiC)
    INSERT INTO dbo.ProdottiC (IDProdotto, CodInterno, Descrizione, Barcode, PrezzoPubblico, PrezzoAcquisto, Giacenza)
    VALUES (1, N'TEA0000001', N'Tè verde al limone 20 filtri (fuori catalogo)', N'8100000000016', 2.10, 1.05, 3);
GO
