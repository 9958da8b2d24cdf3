// The SDL platform: window, presenter, keyboard, audio.
