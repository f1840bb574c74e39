# The controller's art requests: message-thread and pool time, reply size, peak memory.
kv5r_add_bench (bridge-art SOURCES bridge/BridgeArtBench.cpp LIBS kv5r_bridge_art)
