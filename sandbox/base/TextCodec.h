#pragma once
#include <string>

// Conversions between the texts the sandbox meets: UTF-16 inside, host texts in the system ANSI
// code page (932 here), UTF-8 in scripts and the transcript. Mail charsets are in MailCharset.h.

// The one call into Windows that decoding mail needs; the native fuzz build links a portable
// stand-in for it (fuzz/PortableCodePage.cpp). Bytes that form no character of the code page
// come out as a replacement character, never as nothing.
std::wstring FromCodePage(unsigned codePage, const std::string& bytes);
std::string ToCodePage(unsigned codePage, const std::wstring& text);

std::wstring FromAnsi(const std::string& ansi);
std::string ToAnsi(const std::wstring& text);
// False when `text` has a character the ANSI code page cannot hold: such a name cannot be a
// host identifier.
bool FitsAnsi(const std::wstring& text);

std::wstring FromUtf8(const std::string& utf8);
std::string ToUtf8(const std::wstring& text);

// A path as given on the command line or in a script: one that starts with "/" is a Unix path,
// reached through Wine's drive Z:; any other is a Windows path already.
std::wstring WindowsPath(const std::wstring& path);
