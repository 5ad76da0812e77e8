#pragma once
#include <random>
#include <string>
#include <vector>

// Makes broken mail out of real mail for the randomized run: each message is one of the given
// ones with one to three mutations: bits flipped, cut short, header lines spliced in from
// another message, random encoded words in random charsets and forms, control bytes, line
// breaks changed, a line repeated into a long one. The same seed gives the same messages.
// Plain C++.
// Bytes in base64, as the B form of an encoded word and a base64 body carry them.
std::string EncodeBase64(const std::string& bytes);

class MailMutator {
 public:
  MailMutator(std::vector<std::string> sources, unsigned seed);

  std::string Next();

 private:
  size_t Below(size_t bound);
  const std::string& AnySource();
  void FlipBits(std::string* message);
  void CutShort(std::string* message);
  void SpliceHeaderLines(std::string* message);
  void InsertEncodedWord(std::string* message);
  void InsertControlBytes(std::string* message);
  void ChangeLineBreaks(std::string* message);
  void RepeatALine(std::string* message);

  std::vector<std::string> sources_;
  std::mt19937 random_;
};
