#pragma once
#include "dati/righe_inventario.h"

#include <QAbstractTableModel>
#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

/// The counted rows of lvwProdotti: typed columns, texts made in data() for
/// the rows on screen only. No columns until ImpostaColonne; a check box in
/// column 0 of every line; one line may carry the highlight of the last save.
class ModelloInventario : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonna {
        Descrizione,
        ID,
        UM,
        QtaReale,
        QtaTarvino,
        PrezzoP,
        CodInterno,
        Barcode,
        IDCategoria,
        Categoria,
        DataInv,
        Modifica,
        IVA,
        PrezzoAcq,
        IdTarvino,
        IdEliminato,
        NumeroColonne
    };

    explicit ModelloInventario(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& indice, int ruolo = Qt::DisplayRole) const override;
    /// All the roles a cell's paint asks, the cell checked once.
    void multiData(const QModelIndex& indice, QModelRoleDataSpan ruoli) const override;
    bool setData(const QModelIndex& indice, const QVariant& valore, int ruolo = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    QVariant headerData(int sezione, Qt::Orientation orientamento, int ruolo = Qt::DisplayRole) const override;

    /// The column headers; lines show as many cells as there are headers.
    void ImpostaColonne(const QStringList& intestazioni);
    /// Removes every line (check marks and highlight go with them).
    void Svuota();
    /// Puts these lines in place of the present ones.
    void Carica(RigheInventario righe);

    /// The cell's text as the list shows it.
    QString Testo(int riga, int colonna) const;
    const RigheInventario& righe() const { return m_righe; }
    /// First line whose key is `id`, -1 when none.
    int RigaDiChiave(qint64 id) const;
    /// The highest key of the lines, 0 when there are none.
    qint64 ChiaveMassima() const;
    /// Keys and counted quantities of the lines whose key is above `chiave`, in key order.
    void RigheOltre(qint64 chiave, QVector<qint32>& id, QVector<double>& giacenzaReale) const;

    /// Value sums of every line at purchase prices, in line order.
    void Somme(double& statistico, double& reale) const;
    /// Puts one saved row (a RigheInventario of one line, as stored) in the
    /// list: in place of the line of its key, or in key order. Its line.
    int Applica(const RigheInventario& riga);
    /// The lines whose key lies in [da, a) replaced by `righe`, in key order.
    /// Lines that stay keep their check mark; the highlight stays on its key.
    void SostituisciIntervallo(qint64 da, qint64 a, const RigheInventario& righe);
    /// Grows at every change of the lines.
    quint64 Generazione() const { return m_generazione; }
    /// True when no line with a key in [da, a) was put here since generation
    /// `g` by Applica, and the list was not loaded again since.
    bool IntattoDa(quint64 g, qint64 da, qint64 a) const;
    /// Removes every check mark, as a reload does.
    void TogliSpunte();

    bool Spuntata(int riga) const;
    void ImpostaSpunta(int riga, bool spuntata);
    /// The lines of the counts waiting on the station, after the stored
    /// ones: a reload or a refresh of the stored rows leaves them be.
    void ImpostaInAttesa(const QVector<RigaInAttesa>& attese);
    const QVector<RigaInAttesa>& InAttesa() const { return m_attese; }
    /// Lines of stored rows (the first ones); the waiting lines follow.
    int RigheSalvate() const { return int(m_righe.size()); }
    /// The waiting line `riga` of the list, null for a stored row.
    const RigaInAttesa* Attesa(int riga) const;

    /// Blue bold line with its counted quantity in red; -1 removes it.
    void Evidenzia(int riga);
    int Evidenziata() const { return m_evidenziata; }

private:
    QVariant Dato(int riga, int colonna, int ruolo) const;
    QString TestoInAttesa(const RigaInAttesa& a, int colonna) const;
    QStringList m_intestazioni;
    RigheInventario m_righe;
    QVector<RigaInAttesa> m_attese;
    QVector<quint8> m_spunte;
    int m_evidenziata = -1;
    bool m_ordinata = true;   // keys ascending: ranges are runs of lines
    quint64 m_generazione = 0;
    quint64 m_generazioneCaricata = 0;   // of the last Carica
    struct Applicata {
        quint64 generazione;
        qint64 chiave;
    };
    QVector<Applicata> m_applicate;   // since the last Carica
    /// Lines from `riga` on changed: their running sums are made again.
    void CambiateDa(qsizetype riga);
    static constexpr qsizetype Passo = 256;
    mutable QVector<std::array<double, 2>> m_parziali;   // Somme of the lines before every Passo-th
    mutable qsizetype m_parzialiValidi = 0;              // of m_parziali, those that hold
};
