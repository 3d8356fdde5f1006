qv_add_fuzz(stream_filters LIBS qv_model)
