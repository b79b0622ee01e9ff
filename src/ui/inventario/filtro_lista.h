#pragma once
#include <QSortFilterProxyModel>

class ModelloInventario;

/// What lvwProdotti shows of the counted rows: in the table's order until a
/// header is clicked, then by that column (numbers as numbers, dates as
/// dates); only the lines whose description, code or barcode hold the
/// filter's text. The lines stay those of ModelloInventario, highlight and
/// check marks included.
class FiltroLista : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FiltroLista(ModelloInventario* modello, QObject* parent = nullptr);

    /// Plain text, without regard to letter case; empty shows every line.
    void ImpostaTesto(const QString& testo);
    const QString& testo() const { return m_testo; }

    /// A cell's roles from the counted rows, its line mapped once for all.
    void multiData(const QModelIndex& indice, QModelRoleDataSpan ruoli) const override;

protected:
    bool lessThan(const QModelIndex& sinistra, const QModelIndex& destra) const override;
    bool filterAcceptsRow(int riga, const QModelIndex& padre) const override;

private:
    ModelloInventario* m_modello;
    QString m_testo;
};
