// The headless platform: virtual clock, scripted keys, screenshots, dumps and speaker log.
