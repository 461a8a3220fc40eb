/*
 * Puts the texts of the kFormCaptions table on a window's objects. ApplyFormCaptions walks the
 * table, skips rows of other forms, finds each object by name and writes the text to a Qt
 * property, or through SetPageTitle for a page.
 */
#include "common/ui/form_captions.h"

#include <QTabWidget>
#include <QToolBox>

namespace {

QObject* Named(QWidget* root, const char* name) {
  const QString wanted = QString::fromLatin1(name);
  // findChild looks only below root, yet window title rows can name root itself.
  if (root->objectName() == wanted) return root;
  return root->findChild<QObject*>(wanted);
}

// A page's title stands in the tab widget (or tool box) that holds it.
void SetPageTitle(QWidget* page, const QString& text) {
  // The direct parent is not the holder: a QTabWidget keeps its pages in an inner stacked widget,
  // so the walk climbs to the nearest holder.
  for (QWidget* holder = page->parentWidget(); holder != nullptr; holder = holder->parentWidget()) {
    if (auto* tabs = qobject_cast<QTabWidget*>(holder)) {
      tabs->setTabText(tabs->indexOf(page), text);
      return;
    }
    if (auto* box = qobject_cast<QToolBox*>(holder)) {
      box->setItemText(box->indexOf(page), text);
      return;
    }
  }
}

}  // namespace

void ApplyFormCaptions(QWidget* root, std::string_view form) {
  for (const FormCaption& caption : kFormCaptions) {
    if (form != caption.form) continue;
    QObject* object = Named(root, caption.object);
    if (object == nullptr) continue;
    const QString text = LangOr(caption.entry, caption.builtIn);
    switch (caption.kind) {
      case FormCaption::Text:
        object->setProperty("text", text);
        break;
      case FormCaption::Title:
        object->setProperty("title", text);
        break;
      case FormCaption::TabTitle:
        if (auto* page = qobject_cast<QWidget*>(object)) SetPageTitle(page, text);
        break;
      case FormCaption::WindowTitle:
        object->setProperty("windowTitle", text);
        break;
    }
  }
}
