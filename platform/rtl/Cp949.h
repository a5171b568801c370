#pragma once
// Code page 949 text: conversion at the edges (Qt, file names, wide strings) and
// byte-width operations that never split a double-byte character.
#include <string_view>

#include "platform/rtl/System.h"

namespace cp949 {

// True for a byte that starts a double-byte character (0x81-0xFE).
bool IsLeadByte(unsigned char b);

// Conversions through iconv. Bytes that do not decode become U+FFFD (or '?' going back);
// nothing throws.
WideString ToWide(const AnsiString& s);
AnsiString FromWide(const WideString& w);
// FromWide into out, its storage reused: for converting many texts one after another.
void FromWideInto(const WideString& w, AnsiString& out);
// The same from count UTF-16 units stored little-endian, and from count bytes that are each
// one unit (U+0000-U+00FF): texts kept in file form convert without a wide text between.
void FromUtf16LEInto(const unsigned char* bytes, std::size_t count, AnsiString& out);
void FromLatin1Into(const unsigned char* bytes, std::size_t count, AnsiString& out);
// ToWide(s) appended to out: ASCII widened in place, the text grown once.
void AppendToWide(WideString& out, std::string_view s);
std::string ToUtf8(const AnsiString& s);
namespace detail {
// ToWide and FromWide always through iconv for the whole text: what their per-character
// tables must agree with.
WideString ToWideIconv(const AnsiString& s);
AnsiString FromWideIconv(const WideString& w);
}  // namespace detail
AnsiString FromUtf8(const std::string& u8);

// Bytes of the character starting at s[i] (0 at the end): 2 only for a lead byte followed
// by a byte that can trail it (0x41-0x5A, 0x61-0x7A, 0x81-0xFE after 0x81-0xC6; 0xA1-0xFE
// after 0xC7-0xFE), so a stray lead byte never swallows the ASCII character after it.
std::size_t CharLength(const AnsiString& s, std::size_t i);

// Largest prefix of s of at most maxBytes bytes that ends on a character boundary.
AnsiString CutToWidth(const AnsiString& s, std::size_t maxBytes);
// The byte offset at or before pos that starts a character.
std::size_t CharStart(const AnsiString& s, std::size_t pos);
// True when byte index i (0-based) is the trailing byte of a double-byte character.
bool IsTrailByteAt(const AnsiString& s, std::size_t i);

// ASCII case of one byte; every other byte stays as it is.
inline char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Upper/lower case of the ASCII letters only; double-byte characters are left whole
// (their trailing bytes can look like ASCII letters).
AnsiString Upper(const AnsiString& s);
AnsiString Lower(const AnsiString& s);

}  // namespace cp949
