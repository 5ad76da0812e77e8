/*
 * Makes broken variants of sample messages. Next copies a source picked at random and applies one
 * to three mutations drawn from a table, and every choice comes from random_ through Below. The
 * mutations work on raw bytes and look for nothing but line breaks, field names and where the
 * header ends. EncodeBase64 and QuotedOf supply the encoded text of inserted encoded words.
 */
#include "sandbox/testmail/MailMutator.h"

#include <algorithm>

namespace {

// Charsets as mail names them, some we read and some nobody does, and names that are no names.
const char* const kCharsets[] = {"UTF-8", "utf-8", "ISO-2022-JP", "Shift_JIS", "EUC-JP", "ISO-8859-1",
                                 "us-ascii", "x-unknown", "", "utf-8*ja", "UTF-7", "\xE6\x96\x87"};
const char kForms[] = {'B', 'Q', 'b', 'q', 'X', '?'};
const char* const kFields[] = {"Subject: ", "From: ", "Date: ", "To: ", "Content-Type: text/plain; charset="};

std::string QuotedOf(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char byte : bytes) {
    out += '=';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

// Where the header ends: at its blank line, else the whole message.
size_t HeaderEnd(const std::string& message) {
  // The index returned is that of the '\n' ending the last header line. When neither pattern is
  // found, npos is larger than every size, so min yields the message's length.
  const size_t blank = message.find("\n\r\n");
  const size_t bare = message.find("\n\n");
  return std::min(std::min(blank, bare), message.size());
}

}  // namespace

// Standard base64 with '=' padding. For "ab", the group is 0x616200, which splits into 24, 22, 8
// and 0; the third index exists, so the result is "YWI=".
std::string EncodeBase64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[group >> 18 & 63];
    out += kDigits[group >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return out;
}

MailMutator::MailMutator(std::vector<std::string> sources, unsigned seed)
    : sources_(std::move(sources)), random_(seed) {
  // An empty source list gets one empty message, so AnySource always has an element to index.
  if (sources_.empty()) sources_.push_back(std::string());
}

size_t MailMutator::Below(size_t bound) {
  // Returns a value from 0 up to bound - 1. A bound of 0 gives 0, so callers can pass a size that
  // may be empty.
  return bound == 0 ? 0 : static_cast<size_t>(random_() % bound);
}

const std::string& MailMutator::AnySource() { return sources_[Below(sources_.size())]; }

std::string MailMutator::Next() {
  using Mutation = void (MailMutator::*)(std::string*);
  static const Mutation kMutations[] = {
      &MailMutator::FlipBits,          &MailMutator::CutShort,           &MailMutator::SpliceHeaderLines,
      &MailMutator::InsertEncodedWord, &MailMutator::InsertControlBytes, &MailMutator::ChangeLineBreaks,
      &MailMutator::RepeatALine,
  };
  std::string message = AnySource();
  // One to three mutations are applied, each picked on its own, so the same one can repeat.
  const size_t count = 1 + Below(3);
  for (size_t i = 0; i < count; ++i) {
    (this->*kMutations[Below(sizeof kMutations / sizeof kMutations[0])])(&message);
  }
  return message;
}

void MailMutator::FlipBits(std::string* message) {
  if (message->empty()) return;
  const size_t flips = 1 + Below(16);
  for (size_t i = 0; i < flips; ++i) {
    (*message)[Below(message->size())] ^= static_cast<char>(1 << Below(8));
  }
}

// Keeps from 0 to all of the message's bytes, so the message may end up empty or unchanged.
void MailMutator::CutShort(std::string* message) { message->resize(Below(message->size() + 1)); }

void MailMutator::SpliceHeaderLines(std::string* message) {
  const std::string& other = AnySource();
  const size_t otherEnd = HeaderEnd(other);
  const size_t from = Below(otherEnd + 1);
  // The piece starts and ends within the other source's header, which may be this message's own
  // source. It is inserted anywhere up to this header's end, mid-line included.
  const std::string lines = other.substr(from, Below(otherEnd - from + 1));
  message->insert(Below(HeaderEnd(*message) + 1), lines);
}

void MailMutator::InsertEncodedWord(std::string* message) {
  std::string bytes(Below(40), '\0');
  for (char& byte : bytes) byte = static_cast<char>(random_() & 0xFF);
  const char form = kForms[Below(sizeof kForms)];
  // Only the Q forms get quoted text, where every byte becomes =XX. B, b, X and ? all get base64.
  // For example, 2 bytes give 6 quoted characters or 4 base64 characters.
  std::string text = form == 'Q' || form == 'q' ? QuotedOf(bytes) : EncodeBase64(bytes);
  if (Below(4) == 0) text.resize(Below(text.size() + 1));  // a word cut short
  std::string word = "=?" + std::string(kCharsets[Below(sizeof kCharsets / sizeof kCharsets[0])]) + "?" +
                     form + "?" + text + (Below(8) == 0 ? "" : "?=");
  const std::string field = kFields[Below(sizeof kFields / sizeof kFields[0])];
  const size_t at = message->find(field);
  // When the field exists, a coin toss puts the word right after its name, which for the charset
  // entry puts it inside the charset value. Otherwise a new field line goes in front of the whole
  // message.
  if (at != std::string::npos && Below(2) == 0) {
    message->insert(at + field.size(), word + " ");
  } else {
    message->insert(0, field + word + "\r\n");
  }
}

void MailMutator::InsertControlBytes(std::string* message) {
  static const unsigned char kControls[] = {0x00, 0x01, 0x07, 0x08, 0x0B, 0x0C, 0x1B, 0x1F, 0x7F, 0x85, 0x9B};
  const size_t count = 1 + Below(8);
  for (size_t i = 0; i < count; ++i) {
    // Each byte may go anywhere, the end included, and earlier insertions shift the positions
    // later ones pick from.
    message->insert(Below(message->size() + 1), 1, static_cast<char>(kControls[Below(sizeof kControls)]));
  }
}

void MailMutator::ChangeLineBreaks(std::string* message) {
  static const char* const kBreaks[] = {"\n", "\r", "\r\r\n", ""};
  // Only CRLF pairs change, all into the same break; a lone CR or LF stays. The empty break joins
  // the lines.
  const std::string lineBreak = kBreaks[Below(4)];
  std::string changed;
  for (size_t i = 0; i < message->size(); ++i) {
    if ((*message)[i] == '\r' && i + 1 < message->size() && (*message)[i + 1] == '\n') {
      changed += lineBreak;
      ++i;
    } else {
      changed += (*message)[i];
    }
  }
  *message = changed;
}

void MailMutator::RepeatALine(std::string* message) {
  // The line is found from a random position back to the nearest LF before it. For "A\r\nBC\r\n"
  // and position 4, it finds "BC", and 3 copies give "A\r\nBCBCBCBC\r\n".
  const size_t start = message->rfind('\n', Below(message->size() + 1));
  const size_t begin = start == std::string::npos ? 0 : start + 1;
  const size_t end = std::min(message->find('\r', begin), message->find('\n', begin));
  const std::string line = message->substr(begin, std::min(end, message->size()) - begin);
  std::string repeated;
  const size_t times = 1 + Below(2000);
  // The 16 KiB check comes before each append, so the result can exceed it by one line. An empty
  // line adds nothing, however many times it is repeated.
  for (size_t i = 0; i < times && repeated.size() < 16 * 1024; ++i) repeated += line;
  message->insert(std::min(end, message->size()), repeated);
}
