#pragma once
// The toolkit's own texts (a box's context menu, the standard buttons, the file and print
// dialogs) in Spanish, as every text the clerk reads, whatever the user's language: the
// toolkit's Spanish translation, qtbase_es.qm, installed once at start-up by every program that
// shows the toolkit's widgets.

class QString;
class QTranslator;

namespace controls {

// Loads qtbase_es.qm from `folder` into `translator`. Without it the toolkit's texts would stay
// in English: that is said in the log, naming the file, and the answer is false.
bool loadSpanishTexts(QTranslator &translator, const QString &folder);

// Installs the translation from the toolkit's own translations folder; later calls change
// nothing.
bool installSpanishTexts();

} // namespace controls
