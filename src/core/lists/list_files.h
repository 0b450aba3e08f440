#pragma once

#include "core/common/result.h"

#include <QString>
#include <QStringList>

#include <optional>

// The choice-list files of the configuration folder, in the spelling a new
// file gets.
namespace ListFiles {
inline constexpr char16_t Prenoms[] = u"PRENOMS.TXT";
inline constexpr char16_t Docteurs[] = u"DOCTEURS.TXT";
inline constexpr char16_t Liste1[] = u"LISTE_1.TXT";
inline constexpr char16_t Liste2[] = u"LISTE_2.TXT";
inline constexpr char16_t Liste3[] = u"LISTE_3.TXT";
inline constexpr char16_t ListePrefixes[] = u"Liste_Prefixes.txt";
inline constexpr char16_t Prefixes[] = u"PREFIXES.TXT";
inline constexpr char16_t SousDossiers[] = u"SOUS_DOSSIERS.TXT";
} // namespace ListFiles

// The path of `fileName` in `folder`, names compared without regard to case
// as the Windows program did: an existing file is used whatever the case of
// its name (the exact spelling first when several exist), otherwise the path
// in the spelling given, for a new file.
QString ResolveListFile(const QString& folder, const QString& fileName);

// What reading a list file found. A file that is there but cannot be read
// must not be written back from the list kept meanwhile: its entries would
// be lost.
struct ListFileRead {
  enum class State { Missing, Read, Unreadable };
  State state = State::Missing;
  QStringList lines; // empty lines and duplicates included
};

// Reads a list file, found whatever the case of its name; CR, LF and CR LF
// all end a line.
ListFileRead ReadListFile(const QString& folder, const QString& fileName);

// The lines of a list file, as ReadListFile reads them. Nothing when the file
// does not exist or cannot be read, so that the caller keeps the list it has.
std::optional<QStringList> LoadListFile(const QString& folder, const QString& fileName);

// Writes the lines, each followed by CR LF, in Windows-1252 (UTF-8 with a BOM
// when a line holds a character Windows-1252 lacks), replacing the file at
// once so that a failure leaves the old one whole.
Result SaveListFile(const QString& folder, const QString& fileName, const QStringList& lines);
