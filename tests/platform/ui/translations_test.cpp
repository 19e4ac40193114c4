// The toolkit's own dialogs speak Japanese, as the programs' own windows do: the file dialogs of
// the save, load and builder windows and the standard buttons read from Qt's Japanese texts.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "platform/ui/programstart.h"
#include "support/qt_app.h"

namespace {

// True as soon as any one character is kana (U+3040 to U+30FF) or a common CJK ideograph (U+4E00
// to U+9FFF), so a Japanese word inside Latin text passes and an empty string fails.
bool IsJapanese(const QString& text) {
    for (QChar c : text)
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
            return true;
    return false;
}

class Translations : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        // A failed assertion in SetUp skips the test body, so neither test runs against
        // untranslated texts.
        ASSERT_TRUE(vesk::ui::LoadToolkitTranslations()) << "Qt's Japanese translations (qt6-translations-l10n)";
    }
};

TEST_F(Translations, StandardButtonsReadJapanese) {
    const struct {
        QDialogButtonBox::StandardButton button;
        const char* english;
    } cases[] = {
        {QDialogButtonBox::Cancel, "Cancel"}, {QDialogButtonBox::Open, "Open"},
        {QDialogButtonBox::Save, "Save"},     {QDialogButtonBox::Yes, "Yes"},
    };
    for (const auto& c : cases) {
        // Built with only that standard button, the box holds it, so button() finds it.
        QDialogButtonBox box(c.button);
        const QString text = box.button(c.button)->text();
        EXPECT_TRUE(IsJapanese(text)) << c.english << " reads " << text.toStdString();
    }
}

TEST_F(Translations, FileDialogLabelsReadJapanese) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The labels are looked up by object name among the widget dialog's children; a missing one
    // fails that test before its text is read.
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog.findChild<QLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(IsJapanese(label->text())) << name << " reads " << label->text().toStdString();
    }
}

}  // namespace
