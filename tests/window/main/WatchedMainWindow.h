#pragma once

// The main window with its event handlers watched: a test sees each handler as it is called (by the
// window's routing of a control's event, or by another handler) and may keep it from running, so that a
// test of the routing opens no dialog. Without a probe it is the main window as the program has it.
#include "window/main/TForm1.h"

#include <functional>

class WatchedTForm1 : public TForm1 {
public:
    // Called with the handler's name before it runs; an answer of true keeps the handler from running.
    std::function<bool(const char* handler)> HandlerProbe;

    void FormClose() override {
        Watch("FormClose", [&] { TForm1::FormClose(); });
    }
    void HandleDroppedFiles(const QStringList& paths) override {
        Watch("HandleDroppedFiles", [&] { TForm1::HandleDroppedFiles(paths); });
    }
    void LListBox1Click() override {
        Watch("LListBox1Click", [&] { TForm1::LListBox1Click(); });
    }
    void LListBox1DrawItem(QPainter* painter, const QStyleOptionViewItem& option, int index) override {
        Watch("LListBox1DrawItem", [&] { TForm1::LListBox1DrawItem(painter, option, index); });
    }
    void HeaderControl1SectionClick(int section) override {
        Watch("HeaderControl1SectionClick", [&] { TForm1::HeaderControl1SectionClick(section); });
    }
    void HeaderControl1SectionResize(int section) override {
        Watch("HeaderControl1SectionResize", [&] { TForm1::HeaderControl1SectionResize(section); });
    }
    void Image1Click() override {
        Watch("Image1Click", [&] { TForm1::Image1Click(); });
    }
    void RadioButton1Click() override {
        Watch("RadioButton1Click", [&] { TForm1::RadioButton1Click(); });
    }
    void Edit1KeyPress(QChar& Key) override {
        Watch("Edit1KeyPress", [&] { TForm1::Edit1KeyPress(Key); });
    }
    void Edit1Exit() override {
        Watch("Edit1Exit", [&] { TForm1::Edit1Exit(); });
    }
    void Edit2KeyPress(QChar& Key) override {
        Watch("Edit2KeyPress", [&] { TForm1::Edit2KeyPress(Key); });
    }
    void Edit2Exit() override {
        Watch("Edit2Exit", [&] { TForm1::Edit2Exit(); });
    }
    void Edit3KeyPress(QChar& Key) override {
        Watch("Edit3KeyPress", [&] { TForm1::Edit3KeyPress(Key); });
    }
    void Edit3Exit() override {
        Watch("Edit3Exit", [&] { TForm1::Edit3Exit(); });
    }
    void Edit7KeyPress(QChar& Key) override {
        Watch("Edit7KeyPress", [&] { TForm1::Edit7KeyPress(Key); });
    }
    void Edit7Exit() override {
        Watch("Edit7Exit", [&] { TForm1::Edit7Exit(); });
    }
    void CheckBox3Click() override {
        Watch("CheckBox3Click", [&] { TForm1::CheckBox3Click(); });
    }
    void CheckBox1Click() override {
        Watch("CheckBox1Click", [&] { TForm1::CheckBox1Click(); });
    }
    void RadioGroup1Click() override {
        Watch("RadioGroup1Click", [&] { TForm1::RadioGroup1Click(); });
    }
    void ComboBox1Change() override {
        Watch("ComboBox1Change", [&] { TForm1::ComboBox1Change(); });
    }
    void BitBtn5Click() override {
        Watch("BitBtn5Click", [&] { TForm1::BitBtn5Click(); });
    }
    void BitBtn6Click() override {
        Watch("BitBtn6Click", [&] { TForm1::BitBtn6Click(); });
    }
    void BitBtn1Click() override {
        Watch("BitBtn1Click", [&] { TForm1::BitBtn1Click(); });
    }
    void BitBtn8Click() override {
        Watch("BitBtn8Click", [&] { TForm1::BitBtn8Click(); });
    }
    void BitBtn2Click() override {
        Watch("BitBtn2Click", [&] { TForm1::BitBtn2Click(); });
    }
    void BitBtn3Click() override {
        Watch("BitBtn3Click", [&] { TForm1::BitBtn3Click(); });
    }
    void BitBtn4Click() override {
        Watch("BitBtn4Click", [&] { TForm1::BitBtn4Click(); });
    }
    void BitBtn7Click() override {
        Watch("BitBtn7Click", [&] { TForm1::BitBtn7Click(); });
    }

private:
    template <typename Handler> void Watch(const char* name, Handler&& handler) {
        if (!HandlerProbe || !HandlerProbe(name))
            handler();
    }
};
