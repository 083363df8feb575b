// Keeps the hr library non-empty while its folders fill up.
