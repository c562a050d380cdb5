# The benchmark programs and the libraries each links.
quelmora_add_bench(bench_library LIBS quelmora_library)
quelmora_add_bench(bench_render LIBS quelmora_render)
quelmora_add_bench(bench_search LIBS quelmora_search quelmora_clip quelmora_library)
if(QUELMORA_BUILD_UI)
  quelmora_add_bench(bench_app LIBS quelmora_ui Qt6::Test)
  quelmora_add_bench(bench_commands LIBS quelmora_ui Qt6::Test)
  quelmora_add_bench(bench_clip LIBS quelmora_ui Qt6::Test)
endif()
