// Row labels of the five fixed channels (receiver voltage, voltage, current,
// rpm, altitude) as the dialog templates print them. The formatters hand the
// same texts to whoever prints a row without a dialog.
#pragma once

// The live view spells the receiver voltage out.
inline constexpr const wchar_t* liveChannelLabels[5] = {
    L"RX-Spannung (V)", L"Spannung (V)", L"Strom (A)", L"Drehzahl", L"Höhe (m)"};
// The Minimum / Maximum table and the display options abbreviate it.
inline constexpr const wchar_t* tableChannelLabels[5] = {
    L"RX-Spg (V)", L"Spannung (V)", L"Strom (A)", L"Drehzahl", L"Höhe (m)"};
