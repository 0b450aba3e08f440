#pragma once

#include <QSet>
#include <QString>

// First names common in France, women's and men's, as name keys (NameKey).
// They tell a first name from a surname when a letter writes both in one
// case ("DUPONT MARIE", "Marie Dupont"). The practice's own list of first
// names and its folder names add to it.
const QSet<QString>& CommonFirstNameKeys();
