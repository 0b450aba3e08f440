#include "ui/viewer/frm_visudoc.h"

#include "ui/app_context.h"

#include <QLabel>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

// The window's frame only: the displays come with the viewer work.
TFrm_VISUDOC::TFrm_VISUDOC(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context) {
  setObjectName(QStringLiteral("Frm_VISUDOC"));
  setWindowTitle(QStringLiteral("Aperçu"));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  m_caption = new QLabel(QStringLiteral("Document"), central);
  m_caption->setObjectName(QStringLiteral("JvCaptionDOC"));
  m_richEdit = new QTextEdit(central);
  m_richEdit->setObjectName(QStringLiteral("RichEdit1"));
  layout->addWidget(m_caption);
  layout->addWidget(m_richEdit);
  setCentralWidget(central);
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
}

void TFrm_VISUDOC::setDocumentCaption(const QString& caption) {
  m_caption->setText(caption);
}

void TFrm_VISUDOC::setStatusPanels(const QString& folder, const QString& name,
                                   const QString& extension) {
  statusBar()->showMessage(folder + QLatin1Char(' ') + name + QLatin1Char(' ') + extension);
}

void TFrm_VISUDOC::prepareDisplays() {}

QTextEdit* TFrm_VISUDOC::richEdit() const {
  return m_richEdit;
}

void TFrm_VISUDOC::showViewer() {
  show();
  raise();
  activateWindow();
}

namespace {
Result notYet() {
  return Result::failure(QStringLiteral("Affichage non disponible"));
}
} // namespace

Result TFrm_VISUDOC::AFFICHE_TEXTE() {
  return notYet();
}
Result TFrm_VISUDOC::AFFICHE_RTF() {
  return notYet();
}
Result TFrm_VISUDOC::AFFICHE_DOC() {
  return notYet();
}
Result TFrm_VISUDOC::AFFICHE_HTML() {
  return notYet();
}
Result TFrm_VISUDOC::AFFICHE_PDF() {
  return notYet();
}
Result TFrm_VISUDOC::AFFICHE_IMAGE() {
  return notYet();
}
Result TFrm_VISUDOC::AFFICHE_AVI() {
  return notYet();
}
