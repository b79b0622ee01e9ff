#pragma once
#include <QString>
#include <functional>

class Errore;
struct RapportoErrore;

/// Where the errors that a procedure trapped go: in the program the error
/// dialog (SegnalatoreFinestra, in the ui), in the tools and the tests a
/// function of theirs.
class SegnalatoreErrori {
public:
    virtual ~SegnalatoreErrori() = default;
    /// Shows, or keeps, an error's report.
    virtual void MostraErrore(const RapportoErrore& r) = 0;
    /// The trap of a procedure: `e` with `etichetta` appended to its
    /// description, at step `linea`. Here it goes to MostraErrore as it is;
    /// the window's reporter also names the active window and the focused
    /// control, and tells a lost link by its own message.
    virtual void Segnala(const Errore& e, short linea = 0, const QString& etichetta = {});
};

/// The reports handed to a function: the command-line tools, the tests.
class SegnalatoreFunzione : public SegnalatoreErrori {
public:
    explicit SegnalatoreFunzione(std::function<void(const RapportoErrore&)> su) : m_su(std::move(su)) {}
    void MostraErrore(const RapportoErrore& r) override { m_su(r); }

private:
    std::function<void(const RapportoErrore&)> m_su;
};
