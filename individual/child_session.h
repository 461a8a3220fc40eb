// The child an assessment window edits, apart from its controls: which
// stored child it is, the birth date as the file held it, whether what is
// on screen differs from what was loaded or last saved, and the question
// asked before that is given up.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "individual/child_record.h"

// A question about children names them (family name, first name, ID, as
// the child list shows them), one a line below the question; a long list
// ends with how many more there are.
QString NamingChildren(const QString& question, const QStringList& keys);

class ChildSession {
 public:
  // Family name, first name and ID of a stored child.
  struct Identity {
    QString family_name;
    QString first_name;
    QString id;
    bool operator==(const Identity&) const = default;
  };
  // The child's as read from the file.
  static Identity IdentityOf(const ChildRecord& child);
  // As a save writes them: no trailing blanks, in the code page's form.
  static Identity StoredIdentityOf(const ChildRecord& child);

  // The child on screen is the stored one (loaded or just saved): saving it
  // again replaces its own record. A new child has no stored identity.
  void setStoredChild(const Identity& identity) { stored_ = identity; }
  void forgetStoredChild() { stored_.reset(); }
  // `child` is the stored child itself, compared as the file holds the keys
  // (no trailing blanks, in the code page's form).
  bool replacesItself(const ChildRecord& child) const;
  // The stored child's own ID, which is no clash with another child.
  bool isOwnId(const QString& id) const;

  // The birth date as the file holds it and the picker's date it gave:
  // while the picker keeps that date, the text is stored as it was (in
  // another separator, or one this machine cannot read, it stays).
  void setLoadedBirth(const QString& text, const QDate& picked);
  void forgetLoadedBirth() { loadedBirthText_.clear(); }
  QString birthTextToStore(const QDate& picked) const;

  // The mark of unsaved changes. takeAsSaved: the child on screen is the
  // one loaded or saved. noteChange: marks the child changed only while it
  // differs from that one (or an open editor holds a text its cell lacks);
  // a recomputation or a click that leaves it as it was marks nothing, and
  // undoing an edit takes the mark away again.
  bool changed() const { return changed_; }
  void takeAsSaved(const ChildRecord& onScreen);
  bool noteChange(const ChildRecord& onScreen, bool editorDiffers);

  // What became of the changes when asked about them.
  enum class Settled { Unchanged, Saved, Declined, Cancelled, NotSaved };
  // With unsaved changes, asks whether to save the child (named by its
  // list key), with Cancel when `withCancel`, and saves through `save` on
  // Yes. The mark is left to the caller.
  Settled askToSave(const QString& childKey, bool withCancel,
                    const std::function<bool()>& save) const;

 private:
  std::optional<Identity> stored_;
  QString loadedBirthText_;
  QDate loadedBirthDate_;
  // What a save would store of the child as it was loaded, made or saved.
  std::optional<ChildRecord> savedContent_;
  bool changed_ = false;
};
