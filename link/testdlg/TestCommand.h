#pragma once
// The raw command of the test dialog: its data text, its record and the text of its reply.
#include "link/core/Records.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int TEST_MAX_TOKENS = 65;  // MAX_FRAME_DATA
inline constexpr const char* TEST_SEND_LOG_TEXT = "Test cmd send.";

// Two-character hex tokens separated by single blanks. Reads at most `length` tokens when
// length is 1 or more, one token when it is 0, never more than 65. nullopt: a token that is
// not two hex characters ("Input data format error!").
std::optional<std::vector<std::uint8_t>> ParseTestDataText(std::string_view text, int length);

// The request of the dialog's fields (each 0..255): destination (bus << 8) | controller, the
// function code as command and request kind, routed to the dialog's purpose.
SendRequest MakeTestRequest(int bus, int controller, int functionCode, const std::vector<std::uint8_t>& data,
                            int timeoutMs, std::string logText);

struct TestReplyLine {
    QString text;
    bool accepted = false;  // black on white; otherwise black on yellow
};

class CTestDialogTexts {
    Q_DECLARE_TR_FUNCTIONS(CTestDialog)
public:
    // "OK.State=0x59,Answer= 0x05 " or "Failure."; the answer of a 0x66 reply shows as "**".
    static TestReplyLine ReplyText(const ReplyRecord* reply);
};
